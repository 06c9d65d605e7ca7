#pragma once

#include "design/PdfReading.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>

class QProcess;

// Reads a picked PDF in a process of its own: the web program in its
// "--read-pdf" mode, which caps its own memory and processor time. A PDF
// that hangs the reader or eats memory ends that process, not the
// application; this side also stops it at a wall-clock limit, and when the
// user cancels (another PDF, back to the route choice, the pane closed).
// The application itself never opens the PDF.
class PdfReader : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        // The storage bucket takes no larger file.
        qint64 maxFileBytes = 50 * 1024 * 1024;
        std::chrono::milliseconds timeout{60000};
        // The answer: the text's budget and a page picture.
        qint64 maxAnswerBytes = 32 * 1024 * 1024;
    };

    struct Outcome
    {
        std::optional<PdfReading> reading;
        std::optional<PdfProblem> problem;
    };

    // The program run in its reading mode; by default the web program.
    static QString program();
    static void setProgram(const QString& path);
    static QString modeSwitch(); // "--read-pdf"

    explicit PdfReader(QObject* parent = nullptr);
    PdfReader(Limits limits, QObject* parent);
    ~PdfReader() override;

    // The PDF's text as the reading process reads it (up to its budget);
    // none when it gives no text. The store reads uploaded PDFs with it.
    static QCoro::Task<std::optional<QString>> textOf(QByteArray bytes);

    // One reading at a time: a new one cancels the one before.
    QCoro::Task<Outcome> read(QByteArray bytes);
    // The same of a file, which the reading process opens itself; a file
    // larger than `maxFileBytes` is refused before anything is read.
    QCoro::Task<Outcome> readFile(QString path);
    // Stops the running reading, which then answers `cancelled`.
    void cancel();

private:
    QCoro::Task<Outcome> readInChild(QString path);

    Limits m_limits;
    QPointer<QProcess> m_running;
    // Counts the readings, so that a stopped one knows it was cancelled.
    quint64 m_generation = 0;
};
