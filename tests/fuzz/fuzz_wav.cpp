#include "meetings/WavAudio.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// A WAV file as the recorder's reader gets it: its header, then the whole
// file in the recogniser's layout.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.wav"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    QString error;
    WavAudio::readHeader(path, &error);
    WavAudio::read(path, error);
    return 0;
}
