#include "ServerCertificate.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

template <typename T, void (*Free)(T *)>
struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

bool addExtension(X509 *cert, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

bool writeFile(const QString &path, const QByteArray &data, QFileDevice::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.setPermissions(permissions);
    return file.write(data) == data.size();
}

} // namespace

bool ServerCertificate::generate(const QString &directory, ServerCertificate *out, QString *error)
{
    PKeyPtr key(EVP_EC_gen("P-256"));
    X509Ptr cert(X509_new());
    if (!key || !cert) {
        *error = QStringLiteral("OpenSSL could not create a key");
        return false;
    }
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    QByteArray random = QByteArray::fromHex(QUuid::createUuid().toByteArray(QUuid::Id128));
    std::copy_n(random.constData(), sizeof serial, serial);
    serial[0] &= 0x7f;
    BIGNUM *bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("localhost"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("vaqTarn test server"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    // CA:TRUE so that clients can take the file itself as their CA file.
    if (!addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE")
        || !addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign")
        || !addExtension(cert.get(), NID_ext_key_usage, "serverAuth")
        || !addExtension(cert.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1")
        || X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
        *error = QStringLiteral("OpenSSL could not sign the certificate");
        return false;
    }

    BioPtr certBio(BIO_new(BIO_s_mem()));
    BioPtr keyBio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(certBio.get(), cert.get());
    PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    const QByteArray certPem = bioBytes(certBio.get());
    const QByteArray keyPem = bioBytes(keyBio.get());

    QDir().mkpath(directory);
    const QString certPath = QDir(directory).filePath(QStringLiteral("testserver-cert.pem"));
    const QString keyPath = QDir(directory).filePath(QStringLiteral("testserver-key.pem"));
    if (!writeFile(keyPath, keyPem, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || !writeFile(certPath, certPem,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                          | QFileDevice::ReadOther)) {
        *error = QStringLiteral("Cannot write the certificate into %1").arg(directory);
        return false;
    }
    out->certificate = QSslCertificate(certPem, QSsl::Pem);
    out->key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
    out->certificatePath = certPath;
    if (!out->isValid()) {
        *error = QStringLiteral("Qt cannot read the generated certificate");
        return false;
    }
    return true;
}

bool ServerCertificate::load(const QString &certificateFile, const QString &keyFile, ServerCertificate *out,
                             QString *error)
{
    QFile certFile(certificateFile);
    QFile keyIn(keyFile);
    if (!certFile.open(QIODevice::ReadOnly) || !keyIn.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1 or %2").arg(certificateFile, keyFile);
        return false;
    }
    const QByteArray keyPem = keyIn.readAll();
    out->certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
    out->key = QSslKey(keyPem, QSsl::Rsa, QSsl::Pem);
    if (out->key.isNull())
        out->key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
    out->certificatePath = certificateFile;
    if (!out->isValid()) {
        *error = QStringLiteral("%1 or %2 holds no PEM certificate or unencrypted key").arg(certificateFile, keyFile);
        return false;
    }
    return true;
}
