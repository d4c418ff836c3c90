/*
 * Has the openssl command write a key and a self-signed certificate into a temporary folder, then
 * hands out their paths from one object shared by the process.
 */
#include "tests/testkit/test_certificate.h"

#include <stdexcept>

#include "tests/testkit/run_command.h"
#include "tests/testkit/temp_dir.h"

namespace ferno::testkit {

const TestCertificate& TestCertificate::get() {
  struct Made {
    TempDir dir;
    // Declared after `dir`, since members initialise in that order and these paths need the
    // folder.
    TestCertificate cert{dir.path() / "cert.pem", dir.path() / "key.pem"};
    Made() {
      RunResult made = runCommand("/usr/bin/openssl",
                                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                   "-nodes", "-days", "2", "-subj", "/CN=localhost", "-addext",
                                   "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", cert.keyPath.string(),
                                   "-out", cert.certPath.string()});
      if (made.exitCode != 0) throw std::runtime_error("openssl could not make a test certificate: " + made.err);
    }
  };
  // Initialised on the first call, even with several threads; if openssl fails, the exception
  // leaves it unset and the next call tries again.
  static const Made made;
  return made.cert;
}

}  // namespace ferno::testkit
