#include "SpokenAudio.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace SpokenAudio {

PcmAudio speech(const QString& text)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"spoken.wav"_s);
    QProcess espeak;
    espeak.start(u"espeak-ng"_s, {u"-v"_s, u"en-us+klatt3"_s, u"-s"_s, u"150"_s, u"-w"_s, path, text});
    if (!espeak.waitForFinished(30000) || espeak.exitCode() != 0) {
        QTest::qFail("espeak-ng could not speak", __FILE__, __LINE__);
        return {};
    }
    QString error;
    std::optional<PcmAudio> audio = WavAudio::read(path, error);
    if (!audio) {
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        return {};
    }
    return *audio;
}

PcmAudio silence(double seconds)
{
    return PcmAudio{std::vector<std::int16_t>(size_t(seconds * recognitionRate), 0)};
}

PcmAudio joined(const QList<PcmAudio>& parts)
{
    PcmAudio all;
    for (const PcmAudio& part : parts)
        all.samples.insert(all.samples.end(), part.samples.begin(), part.samples.end());
    return all;
}

double wordErrorRate(const QString& expected, const QString& heard)
{
    static const QRegularExpression separators(u"[^a-z0-9']+"_s);
    const QStringList want = expected.toLower().split(separators, Qt::SkipEmptyParts);
    const QStringList got = heard.toLower().split(separators, Qt::SkipEmptyParts);
    std::vector<qsizetype> previous(size_t(got.size() + 1));
    std::vector<qsizetype> current(previous.size());
    for (qsizetype column = 0; column <= got.size(); ++column)
        previous[size_t(column)] = column;
    for (qsizetype row = 1; row <= want.size(); ++row) {
        current[0] = row;
        for (qsizetype column = 1; column <= got.size(); ++column) {
            const qsizetype substitution =
                previous[size_t(column - 1)] + (want[row - 1] == got[column - 1] ? 0 : 1);
            current[size_t(column)] =
                std::min({previous[size_t(column)] + 1, current[size_t(column - 1)] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return want.isEmpty() ? 0.0 : double(previous[size_t(got.size())]) / double(want.size());
}

} // namespace SpokenAudio
