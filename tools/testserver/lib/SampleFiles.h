#pragma once

#include <QByteArray>
#include <QString>

// Small real document files for the sample data: a one-page PDF with a title line and a
// JPEG picture, generated so that no binary file has to live in the repository.
namespace SampleFiles {

QByteArray pdf(const QString &title);
// A picture whose colours follow the seed, so different names give different bytes.
QByteArray jpeg(const QString &seed);
// By the name's extension (pdf, jpg or jpeg, any case); empty for any other extension.
QByteArray forFileName(const QString &fileName);

} // namespace SampleFiles
