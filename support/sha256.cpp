/*
 * Computes SHA-256 piece by piece through libcrypto functions bound at run time. create() loads
 * the library and starts a context, update() feeds it, and hex() finishes it and spells out the
 * digest. The ok flag in State links them: a refused step clears it, later steps are then skipped,
 * and hex() reports the failure.
 */
#include "support/sha256.h"

#include <openssl/evp.h>

#include "support/shared_library.h"

namespace ferno {
namespace {

// Run-time name of the library the header belongs to (Debian's libssl3).
constexpr const char* kCryptoName = "libcrypto.so.3";

// The digest functions, with libcrypto's own signatures.
#define VORN_CRYPTO_FUNCTIONS(F)      \
  F(md_ctx_new, EVP_MD_CTX_new)       \
  F(md_ctx_free, EVP_MD_CTX_free)     \
  F(sha256, EVP_sha256)               \
  F(digest_init, EVP_DigestInit_ex)   \
  F(digest_update, EVP_DigestUpdate)  \
  F(digest_final, EVP_DigestFinal_ex)
struct CryptoLibrary {
  VORN_LIBRARY_FUNCTIONS(VORN_CRYPTO_FUNCTIONS)
};

Result<const CryptoLibrary*> cryptoLibrary() { return loadOnce<CryptoLibrary>(kCryptoName, "libcrypto"); }

std::string toHex(const unsigned char* bytes, std::size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    hex.push_back(kDigits[bytes[i] >> 4]);
    hex.push_back(kDigits[bytes[i] & 0xF]);
  }
  return hex;
}

}  // namespace

struct Sha256::State {
  const CryptoLibrary* lib = nullptr;
  EVP_MD_CTX* ctx = nullptr;
  bool ok = false;
  // Frees the context through lib, so lib must be set before ctx; when loading fails, ctx is still
  // null and lib is not touched.
  ~State() {
    if (ctx) lib->md_ctx_free(ctx);
  }
};

Result<Sha256> Sha256::create() {
  auto state = std::make_unique<State>();
  VORN_ASSIGN_OR_RETURN(state->lib, cryptoLibrary());
  state->ctx = state->lib->md_ctx_new();
  // A refusal here does not make create() fail; only a library that cannot be loaded does.
  state->ok = state->ctx && state->lib->digest_init(state->ctx, state->lib->sha256(), nullptr) == 1;
  return Sha256(std::move(state));
}

Sha256::Sha256(std::unique_ptr<State> state) : state_(std::move(state)) {}
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;
Sha256::~Sha256() = default;

void Sha256::update(std::string_view data) {
  State& s = *state_;
  s.ok = s.ok && s.lib->digest_update(s.ctx, data.data(), data.size()) == 1;
}

Result<std::string> Sha256::hex() {
  State& s = *state_;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!s.ok || s.lib->digest_final(s.ctx, digest, &length) != 1) return fail("sha256: digest computation failed");
  // The context is finished, so ok is cleared to keep a later update() or hex() from reaching it.
  s.ok = false;
  return toHex(digest, length);
}

}  // namespace ferno
