// The converter's base64 and PEM code: RFC 4648 vectors, strictness, and the
// armour rules of RFC 7468.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Pem.h"

using namespace qvasn1tool;

namespace {

std::vector<uint8_t> bytes(const std::string& s)
{
   return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(Base64, Rfc4648VectorsBothWays)
{
   const std::pair<const char*, const char*> vectors[] = {
      { "", "" },          { "f", "Zg==" },         { "fo", "Zm8=" },         { "foo", "Zm9v" },
      { "foob", "Zm9vYg==" }, { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" },
   };
   for (const auto& v : vectors) {
      SCOPED_TRACE(v.first);
      std::vector<uint8_t> in = bytes(v.first);
      EXPECT_EQ(base64Encode(in.data(), in.size(), 0), *v.second ? std::string(v.second) + "\n" : "");
      std::vector<uint8_t> out;
      std::string err;
      ASSERT_TRUE(base64Decode(v.second, strlen(v.second), out, err)) << err;
      EXPECT_EQ(out, in);
   }
   // All octet values survive, across line breaks of every position.
   std::vector<uint8_t> all;
   for (int i = 0; i < 256; i++) all.push_back((uint8_t)i);
   for (size_t line : { 0, 4, 64, 76 }) {
      std::string text = base64Encode(all.data(), all.size(), line);
      std::vector<uint8_t> out;
      std::string err;
      ASSERT_TRUE(base64Decode(text.data(), text.size(), out, err)) << err;
      EXPECT_EQ(out, all);
   }
   std::string wrapped = base64Encode(all.data(), 100, 64);
   EXPECT_EQ(wrapped.find('\n'), 64u);
   EXPECT_EQ(wrapped.back(), '\n');
}

TEST(Base64, StrictRejections)
{
   const std::pair<const char*, const char*> bad[] = {
      { "Zg", "padding missing" },
      { "Zg=", "padding incomplete" },
      { "Zh==", "non-zero pad bits (one octet)" },
      { "Zm9=", "non-zero pad bits (two octets)" },
      { "Z===", "too much padding" },
      { "====", "padding only" },
      { "Zg==Zg==", "data after the padding" },
      { "Zm9vY", "quantum cut short" },
      { "Zm9v!", "character outside the alphabet" },
      { "Zm9v-_", "URL-safe alphabet" },
      { "Zm9vYmFy=", "padding after a whole quantum" },
      { "Zm\0v", "NUL octet" },
   };
   for (const auto& b : bad) {
      SCOPED_TRACE(b.second);
      std::vector<uint8_t> out;
      std::string err;
      size_t len = strcmp(b.second, "NUL octet") == 0 ? 4 : strlen(b.first);
      EXPECT_FALSE(base64Decode(b.first, len, out, err));
      EXPECT_FALSE(err.empty());
   }
   // White space is allowed anywhere, padding included.
   std::vector<uint8_t> out;
   std::string err;
   const char spaced[] = " Zm9v\r\nYm\tE\n=\n";
   ASSERT_TRUE(base64Decode(spaced, strlen(spaced), out, err)) << err;
   EXPECT_EQ(out, bytes("fooba"));
}

TEST(Pem, LabelsFollowRfc7468)
{
   for (const char* good : { "CERTIFICATE", "X509 CRL", "NEW CERTIFICATE REQUEST", "CMS", "A-B", "" }) {
      SCOPED_TRACE(good);
      EXPECT_TRUE(pemLabelValid(good));
   }
   for (const char* bad : { "-CERT", "CERT-", "A--B", "A  B", " A", "A\tB", "CERT\n", "\xC3\xA9" }) {
      SCOPED_TRACE(bad);
      EXPECT_FALSE(pemLabelValid(bad));
   }
}

TEST(Pem, EncodeThenDecode)
{
   std::vector<uint8_t> der(200);
   for (size_t i = 0; i < der.size(); i++) der[i] = (uint8_t)(i * 7);
   std::string text = pemEncode("X509 CRL", der.data(), der.size());
   EXPECT_EQ(text.compare(0, 25, "-----BEGIN X509 CRL-----\n"), 0);
   EXPECT_EQ(text.substr(text.size() - 23), "-----END X509 CRL-----\n");
   std::string label, err;
   std::vector<uint8_t> out;
   ASSERT_EQ(pemDecode(reinterpret_cast<const uint8_t*>(text.data()), text.size(), label, out, err), PemStatus::Ok) << err;
   EXPECT_EQ(label, "X509 CRL");
   EXPECT_EQ(out, der);
}

TEST(Pem, Detection)
{
   struct Case { const char* what; std::string input; PemStatus status; const char* label; const char* content; };
   const Case cases[] = {
      { "plain", "-----BEGIN CERTIFICATE-----\nZm9v\n-----END CERTIFICATE-----\n", PemStatus::Ok, "CERTIFICATE", "foo" },
      { "CRLF and trailing blanks", "-----BEGIN A-----  \r\nZm9v\r\nYmFy\r\n-----END A-----\r\n", PemStatus::Ok, "A", "foobar" },
      { "explanatory text first", "Subject: CN=x\nIssuer: CN=y\n-----BEGIN A-----\nZm9v\n-----END A-----", PemStatus::Ok, "A", "foo" },
      { "leading blank lines", "\n\n  \n-----BEGIN A-----\nZm9v\n-----END A-----\n", PemStatus::Ok, "A", "foo" },
      { "second block ignored", "-----BEGIN A-----\nZm9v\n-----END A-----\n-----BEGIN B-----\n!!\n", PemStatus::Ok, "A", "foo" },
      { "DER octets", std::string("\x30\x03\x02\x01\x05", 5), PemStatus::NotPem, "", "" },
      { "DER holding the armour text", std::string("\x30\x20\x04\x1E-----BEGIN A-----\nZm9v\n", 25), PemStatus::NotPem, "", "" },
      { "text without armour", "just some text\n", PemStatus::NotPem, "", "" },
      { "empty", "", PemStatus::NotPem, "", "" },
      { "BEGIN not at a line start", "x -----BEGIN A-----\nZm9v\n-----END A-----\n", PemStatus::NotPem, "", "" },
      { "no END line", "-----BEGIN A-----\nZm9v\n", PemStatus::Error, "", "" },
      { "END names another label", "-----BEGIN A-----\nZm9v\n-----END B-----\n", PemStatus::Error, "", "" },
      { "malformed BEGIN", "-----BEGIN A----\nZm9v\n-----END A-----\n", PemStatus::Error, "", "" },
      { "malformed END", "-----BEGIN A-----\nZm9v\n-----END A\n", PemStatus::Error, "", "" },
      { "headers", "-----BEGIN A-----\nProc-Type: 4,ENCRYPTED\n\nZm9v\n-----END A-----\n", PemStatus::Error, "", "" },
      { "bad base64", "-----BEGIN A-----\nZm9\n-----END A-----\n", PemStatus::Error, "", "" },
      { "empty body", "-----BEGIN A-----\n-----END A-----\n", PemStatus::Error, "", "" },
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      std::string label, err;
      std::vector<uint8_t> out;
      PemStatus st = pemDecode(reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size(), label, out, err);
      EXPECT_EQ(st, c.status) << err;
      if (st == PemStatus::Ok) {
         EXPECT_EQ(label, c.label);
         EXPECT_EQ(out, bytes(c.content));
      }
      if (st == PemStatus::Error) {
         EXPECT_FALSE(err.empty());
      }
   }
}

// Several blocks as users have them (a key, then its certificate; a chain):
// each block with its label, text between them allowed, a malformed block
// kept with its reason without spoiling the others.
TEST(Pem, EveryBlock)
{
   const std::string key = "-----BEGIN PRIVATE KEY-----\nZm9v\n-----END PRIVATE KEY-----\n";
   const std::string cert = "subject=CN = x\n-----BEGIN CERTIFICATE-----\nYmFy\n-----END CERTIFICATE-----\n";
   const std::string encrypted =
      "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n\nZm9v\n-----END RSA PRIVATE KEY-----\n";
   struct Case {
      const char* what;
      std::string input;
      PemStatus status;
      std::vector<std::string> labels;   // of the blocks, "!" + label for a malformed one
   };
   const Case cases[] = {
      {"one block", cert, PemStatus::Ok, {"CERTIFICATE"}},
      {"a key, then a certificate", key + cert, PemStatus::Ok, {"PRIVATE KEY", "CERTIFICATE"}},
      {"an encrypted key first", encrypted + cert, PemStatus::Ok, {"!RSA PRIVATE KEY", "CERTIFICATE"}},
      {"text after the last block", key + "trailing text\n", PemStatus::Ok, {"PRIVATE KEY"}},
      {"octets after the last block", key + std::string("\x30\x00", 2), PemStatus::Ok, {"PRIVATE KEY"}},
      {"a block without END line last", key + "-----BEGIN X-----\nZm9v\n", PemStatus::Ok, {"PRIVATE KEY", "!X"}},
      {"DER", std::string("\x30\x03\x02\x01\x05", 5), PemStatus::NotPem, {}},
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      std::vector<PemBlock> blocks;
      ASSERT_EQ(pemDecodeAll(reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size(), blocks), c.status);
      std::vector<std::string> labels;
      for (const PemBlock& b : blocks) {
         labels.push_back((b.error.empty() ? "" : "!") + b.label);
         EXPECT_EQ(b.error.empty(), !b.der.empty());
      }
      EXPECT_EQ(labels, c.labels);
   }
   std::vector<PemBlock> blocks;
   const std::string both = key + cert;
   ASSERT_EQ(pemDecodeAll(reinterpret_cast<const uint8_t*>(both.data()), both.size(), blocks), PemStatus::Ok);
   EXPECT_EQ(blocks.at(0).der, bytes("foo"));
   EXPECT_EQ(blocks.at(1).der, bytes("bar"));
}

TEST(Pem, LabelsOfTypes)
{
   EXPECT_EQ(pemLabelsOf("Certificate").front(), "CERTIFICATE");
   EXPECT_EQ(pemLabelsOf("CertificateList").front(), "X509 CRL");
   const std::vector<std::string> req = pemLabelsOf("CertificationRequest");
   EXPECT_NE(std::find(req.begin(), req.end(), "NEW CERTIFICATE REQUEST"), req.end());
   const std::vector<std::string> cms = pemLabelsOf("ContentInfo");
   EXPECT_NE(std::find(cms.begin(), cms.end(), "PKCS7"), cms.end());
   EXPECT_NE(std::find(cms.begin(), cms.end(), "CMS"), cms.end());
   EXPECT_TRUE(pemLabelsOf("BasicConstraintsSyntax").empty());
   for (const char* type : {"Certificate", "CertificateList", "CertificationRequest", "ContentInfo"})
      for (const std::string& label : pemLabelsOf(type)) EXPECT_TRUE(pemLabelValid(label)) << label;
}

}  // namespace
