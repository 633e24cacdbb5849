#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// The TLS identity of the test server: read from PEM files, or a fresh self-signed
// certificate for loopback (CN localhost, alternative names localhost and 127.0.0.1).
struct ServerCertificate
{
    QSslCertificate certificate;
    QSslKey key;
    QString certificatePath; // PEM file of the certificate (clients trust it as their CA file)

    bool isValid() const { return !certificate.isNull() && !key.isNull(); }

    // Makes a new key and certificate, valid for 30 days, and writes both as PEM files into
    // directory ("testserver-cert.pem", "testserver-key.pem"; the key file readable by the
    // owner only). False with a reason in error when anything fails.
    static bool generate(const QString &directory, ServerCertificate *out, QString *error);
    // Reads a certificate and its private key (unencrypted PEM).
    static bool load(const QString &certificateFile, const QString &keyFile, ServerCertificate *out,
                     QString *error);
};
