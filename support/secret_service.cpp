/*
 * Stores, looks up and clears keyring secrets through libsecret functions bound at run time. Each
 * operation first gets the function table, then builds a Query that turns the item into the schema
 * and hash table libsecret expects, makes one synchronous call, and turns a GError into an Error
 * with the operation's prefix. The store object has no state of its own; what the calls share is
 * the function table, loaded once per process. A failed load is kept as well, so every later call
 * fails with the same reason.
 */
#include "support/secret_service.h"

#include <libsecret/secret.h>

#include "support/shared_library.h"

namespace ferno {
namespace {

// The run-time name of the library the headers belong to (Debian's libsecret-1-0 package).
constexpr const char* kLibraryName = "libsecret-1.so.0";

// libsecret's entry points and the few GLib ones its calls need; GLib is found through libsecret's
// own dependencies.
#define VORN_SECRET_FUNCTIONS(F)                \
  F(storev_sync, secret_password_storev_sync)   \
  F(lookupv_sync, secret_password_lookupv_sync) \
  F(clearv_sync, secret_password_clearv_sync)   \
  F(password_free, secret_password_free)        \
  F(hash_table_new, g_hash_table_new)           \
  F(hash_table_insert, g_hash_table_insert)     \
  F(hash_table_unref, g_hash_table_unref)       \
  F(str_hash, g_str_hash)                       \
  F(str_equal, g_str_equal)                     \
  F(error_free, g_error_free)
struct SecretLibrary {
  VORN_LIBRARY_FUNCTIONS(VORN_SECRET_FUNCTIONS)
};

Result<const SecretLibrary*> secretLibrary() { return loadOnce<SecretLibrary>(kLibraryName, "libsecret"); }

// The schema and attribute table of one item, alive for one call (they point into `item`).
class Query {
 public:
  Query(const SecretLibrary& lib, const SecretItem& item) : lib_(lib) {
    schema_.name = item.schema.c_str();
    schema_.flags = SECRET_SCHEMA_NONE;
    std::size_t i = 0;
    // Made without destroy functions, so the table frees neither keys nor values; both stay owned
    // by the item, which must outlive the query.
    attributes_ = lib.hash_table_new(lib.str_hash, lib.str_equal);
    for (const auto& [name, value] : item.attributes) {
      // libsecret reads the schema's fixed-size array up to an entry with a null name. Leaving the
      // last slot unused keeps such an entry, since schema_ starts zeroed.
      if (i + 1 < std::size(schema_.attributes))
        schema_.attributes[i++] = {name.c_str(), SECRET_SCHEMA_ATTRIBUTE_STRING};
      lib.hash_table_insert(attributes_, const_cast<char*>(name.c_str()), const_cast<char*>(value.c_str()));
    }
  }
  ~Query() { lib_.hash_table_unref(attributes_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  const SecretSchema* schema() const { return &schema_; }
  GHashTable* attributes() const { return attributes_; }

  // The GError as an Error with `prefix`, freed; "unknown failure" when libsecret gave none.
  Error failure(GError* error, std::string_view prefix) const {
    // The message belongs to the GError, so it is copied before the error is freed.
    std::string reason = error != nullptr && error->message != nullptr ? error->message : "unknown failure";
    if (error != nullptr) lib_.error_free(error);
    return Error(std::string(prefix) + ": " + reason);
  }

 private:
  const SecretLibrary& lib_;
  SecretSchema schema_{};
  GHashTable* attributes_ = nullptr;
};

class SecretServiceStore final : public SecretStore {
 public:
  Status store(const SecretItem& item, std::string_view label, std::string_view secret) const override;
  Result<std::optional<std::string>> lookup(const SecretItem& item) const override;
  Status clear(const SecretItem& item) const override;
};

}  // namespace

std::shared_ptr<const SecretStore> secretService() { return std::make_shared<const SecretServiceStore>(); }

Status SecretServiceStore::store(const SecretItem& item, std::string_view label, std::string_view secret) const {
  auto lib = secretLibrary();
  if (!lib) return fail(wrap(lib.error(), "store in keyring"));
  Query query(**lib, item);
  // libsecret takes null-terminated strings, which a string_view need not be, hence the copies.
  const std::string labelText(label), secretText(secret);
  GError* error = nullptr;
  if (!(*lib)->storev_sync(query.schema(), query.attributes(), SECRET_COLLECTION_DEFAULT, labelText.c_str(),
                           secretText.c_str(), nullptr, &error))
    return fail(query.failure(error, "store in keyring"));
  return {};
}

Result<std::optional<std::string>> SecretServiceStore::lookup(const SecretItem& item) const {
  auto lib = secretLibrary();
  if (!lib) return fail(wrap(lib.error(), "read from keyring"));
  Query query(**lib, item);
  GError* error = nullptr;
  gchar* found = (*lib)->lookupv_sync(query.schema(), query.attributes(), nullptr, &error);
  // The error is tested before the result: a null result comes with a failure as well as with an
  // absent secret, and only the second may return an empty optional.
  if (error != nullptr) return fail(query.failure(error, "read from keyring"));
  if (found == nullptr) return std::optional<std::string>();
  std::string secret(found);
  (*lib)->password_free(found);  // wipes the copy libsecret held
  return std::optional<std::string>(std::move(secret));
}

Status SecretServiceStore::clear(const SecretItem& item) const {
  auto lib = secretLibrary();
  if (!lib) return fail(wrap(lib.error(), "delete from keyring"));
  Query query(**lib, item);
  GError* error = nullptr;
  (*lib)->clearv_sync(query.schema(), query.attributes(), nullptr, &error);
  // The boolean result of the call is left aside because it is also false when nothing matched,
  // which counts as success here.
  if (error != nullptr) return fail(query.failure(error, "delete from keyring"));
  return {};
}

}  // namespace ferno
