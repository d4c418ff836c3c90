#include "support/sha256.h"

#include <openssl/evp.h>

#include "support/shared_library.h"

namespace ferno {
namespace {

// Run-time name of the library the header belongs to (Debian's libssl3).
constexpr const char* kCryptoName = "libcrypto.so.3";

struct CryptoLibrary {
  decltype(&::EVP_MD_CTX_new) md_ctx_new = nullptr;
  decltype(&::EVP_MD_CTX_free) md_ctx_free = nullptr;
  decltype(&::EVP_sha256) sha256 = nullptr;
  decltype(&::EVP_DigestInit_ex) digest_init = nullptr;
  decltype(&::EVP_DigestUpdate) digest_update = nullptr;
  decltype(&::EVP_DigestFinal_ex) digest_final = nullptr;
};

void bindCrypto(SymbolBinder& bind, CryptoLibrary& lib) {
  bind("EVP_MD_CTX_new", lib.md_ctx_new);
  bind("EVP_MD_CTX_free", lib.md_ctx_free);
  bind("EVP_sha256", lib.sha256);
  bind("EVP_DigestInit_ex", lib.digest_init);
  bind("EVP_DigestUpdate", lib.digest_update);
  bind("EVP_DigestFinal_ex", lib.digest_final);
}

Result<const CryptoLibrary*> cryptoLibrary() { return loadOnce(kCryptoName, "libcrypto", &bindCrypto); }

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
  ~State() {
    if (ctx) lib->md_ctx_free(ctx);
  }
};

Result<Sha256> Sha256::create() {
  auto state = std::make_unique<State>();
  VORN_ASSIGN_OR_RETURN(state->lib, cryptoLibrary());
  state->ctx = state->lib->md_ctx_new();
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
  s.ok = false;
  return toHex(digest, length);
}

}  // namespace ferno
