// libFuzzer entry point for the definition-file readers: the input is written
// to a file and loaded by every reader. Each must either return a result or an
// error text naming the file.
#include "tst_formats_readers.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    static const QString file = QDir::temp().filePath(QStringLiteral("vbx-fuzz-%1.xml").arg(QCoreApplication::applicationPid()));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(Data), qint64(Size));
    }
    for (TReader reader : AllReaders()) {
        bool ok = false;
        QString error;
        LoadAndWalk(reader, file, ok, error);
        if (ok != error.isEmpty() || (!ok && !error.contains(file))) {
            std::fprintf(stderr, "inconsistent result of the %s reader: %s\n", ReaderName(reader), qPrintable(error));
            std::abort();
        }
    }
    return 0;
}
