#pragma once
// A self-signed certificate for 127.0.0.1 and localhost, for servers that tests run with TLS.
#include <filesystem>

namespace ferno::testkit {

struct TestCertificate {
  std::filesystem::path certPath;  // PEM certificate, also what a client trusts
  std::filesystem::path keyPath;   // PEM private key

  // Made once per test process in a temporary folder, which is removed when the process exits.
  static const TestCertificate& get();
};

}  // namespace ferno::testkit
