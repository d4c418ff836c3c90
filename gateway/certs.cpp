// Certificates, uploaded as PEM text and named by organisation id plus SHA-256 fingerprint.
#include "gateway/handlers.h"

namespace ferno::gateway {

namespace {

// Nothing is decoded from the certificate: has_private comes from a text search that matches
// labels such as "RSA PRIVATE KEY-----" too, while is_ca and added are constants.
Value describe(const std::string& id, const Certificate& cert, Alloc& a) {
  Value item(rapidjson::kObjectType);
  setString(item, "id", id, a);
  setString(item, "fingerprint", cert.fingerprint, a);
  setString(item, "org_id", cert.orgId, a);
  setMember(item, "has_private", Value(cert.pem.find("PRIVATE KEY-----") != std::string::npos), a);
  setMember(item, "is_ca", Value(false), a);
  setString(item, "added", kFixedTime, a);
  return item;
}

Reply addCert(HandlerContext& context, const Call& call) {
  if (call.mediaType() != "text/plain") return errorReply(400, "Content-Type must be text/plain");
  if (call.body.find("-----BEGIN ") == std::string::npos) return errorReply(400, "Failed to decode certificate: no PEM data");
  std::string org = call.queryValue("org_id");
  std::string fingerprint = sha256Hex(call.body);
  std::string id = org + fingerprint;
  if (context.store.certs.contains(id)) return errorReply(403, "Certificate with " + id + " ID already exists");
  context.store.certs.emplace(id, Certificate{call.body, org, fingerprint});
  Doc doc(rapidjson::kObjectType);
  setString(doc, "id", id, doc.GetAllocator());
  setString(doc, "status", "ok", doc.GetAllocator());
  setString(doc, "message", "Certificate added", doc.GetAllocator());
  return jsonReply(doc);
}

Reply listCerts(HandlerContext& context, const Call& call) {
  std::string mode = call.queryValue("mode");
  if (!mode.empty() && mode != "detailed") return errorReply(400, "mode must be \"detailed\"");
  std::string org = call.queryValue("org_id");
  Doc doc(rapidjson::kObjectType);
  auto& a = doc.GetAllocator();
  Value certs(rapidjson::kArrayType);
  for (const auto& [id, cert] : context.store.certs) {
    if (!org.empty() && cert.orgId != org) continue;
    certs.PushBack(mode == "detailed" ? describe(id, cert, a) : str(id, a), a);
  }
  setMember(doc, "certs", std::move(certs), a);
  return jsonReply(doc);
}

// The path may name several certificates, separated by commas.
Reply getCerts(HandlerContext& context, const Call& call) {
  Doc list(rapidjson::kArrayType);
  std::string ids = call.param("certID");
  for (size_t start = 0; start <= ids.size();) {
    size_t comma = ids.find(',', start);
    if (comma == std::string::npos) comma = ids.size();
    std::string id = ids.substr(start, comma - start);
    auto it = found(context.store.certs, id, "Certificate not found: " + id);
    list.PushBack(describe(id, it->second, list.GetAllocator()), list.GetAllocator());
    start = comma + 1;
  }
  return jsonReply(list);
}

Reply deleteCert(HandlerContext& context, const Call& call) {
  if (context.store.certs.erase(call.param("certID")) == 0) return errorReply(404, "Certificate not found");
  return okReply("removed");
}

}  // namespace

void addCertRoutes(Router& router) {
  router.add("POST", "/vorn/certs", addCert);
  router.add("GET", "/vorn/certs", listCerts);
  router.add("GET", "/vorn/certs/{certID}", getCerts);
  router.add("DELETE", "/vorn/certs/{certID}", deleteCert);
}

}  // namespace ferno::gateway
