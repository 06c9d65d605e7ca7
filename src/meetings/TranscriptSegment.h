#pragma once

#include <QString>

#include <exception>

// One transcribed stretch of a recording: its start and end in seconds from
// the beginning of the transcribed file, and its words joined by blanks.
struct TranscriptSegment
{
    double start = 0;
    double end = 0;
    QString text;

    bool operator==(const TranscriptSegment&) const = default;
};

// Why a transcription failed. The description is what the screens show and
// what the self-test prints.
class TranscriptionError : public std::exception
{
public:
    enum class Kind { recognizerUnavailable, failed, notAuthorized, empty, cancelled };

    // No speech model serves `localeId`.
    static TranscriptionError recognizerUnavailable(const QString& localeId);
    // The recognition failed with `message`.
    static TranscriptionError failed(const QString& message);
    static TranscriptionError notAuthorized();
    static TranscriptionError empty();
    // The transcription was asked to stop.
    static TranscriptionError cancelled();

    Kind kind() const { return m_kind; }
    // The locale asked for, or the failure's message.
    const QString& value() const { return m_value; }
    QString description() const;
    const char* what() const noexcept override { return "transcription failed"; }

private:
    TranscriptionError(Kind kind, QString value);

    Kind m_kind;
    QString m_value;
};
