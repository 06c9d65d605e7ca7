#pragma once

#include "ui/Card.h"

#include <QString>

#include <functional>

class AIConsentStore;
class CaptureSession;
class MeetingRecorder;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QVBoxLayout;
class RecordButton;
class TranscriptList;

// The recorder card of the capture sheet and the meeting recorder: the record
// button, the status and the running clock, the transcription language and
// the pause button, then a hairline and what the sheet adds below it (its
// source picker, its level meters). A press asks for the AI consent first and
// then starts the recorder in the chosen language; the language is kept in
// the setting the sheet names. Until the user chooses one, it is the
// desktop's language when this computer has its speech model, else one that
// has a model, and the panel says which stands in.
class RecorderPanel : public Card
{
    Q_OBJECT

public:
    struct LanguageTexts
    {
        QString caption; // over the menu, shown in upper case
        QString purpose; // the menu's tip while the language may change
    };

    RecorderPanel(MeetingRecorder& recorder, AIConsentStore& consent, QString localeKey, LanguageTexts texts,
                  QWidget* parent = nullptr);

    // Runs once the consent is given, before the recorder starts; a false
    // answer leaves it stopped.
    void setBeforeStart(std::function<bool()> prepare) { m_beforeStart = std::move(prepare); }

    // A line of the sheet's own under the clock.
    void addStatusLine(QWidget* line);
    // The sheet's own parts under the hairline.
    QVBoxLayout* lowerPart() const { return m_lowerPart; }

    bool isRecording() const;
    // Stops the recorder and the clock.
    void stop();

    // Shows the recorder's state under `status`; the button records only when
    // `canRecord` and nothing else is `busy`.
    void redraw(const QString& status, bool canRecord, bool busy);

    // Records in `id` from now on, and keeps it as the user's choice.
    void chooseLocale(const QString& id);

signals:
    // The recorder's state, levels, lines or access changed, or the user
    // chose another language: the sheet draws itself again.
    void changed();

private:
    QWidget* buildControls();
    void pressRecord();
    void refreshLanguageMenu();

    MeetingRecorder& m_recorder;
    AIConsentStore& m_consent;
    QString m_localeKey;
    LanguageTexts m_texts;
    QString m_localeId;
    std::function<bool()> m_beforeStart;
    QTimer* m_tick;
    RecordButton* m_recordButton = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_clock = nullptr;
    QLabel* m_languageNote = nullptr;
    QVBoxLayout* m_statusColumn = nullptr;
    QPushButton* m_language = nullptr;
    QPushButton* m_pause = nullptr;
    QVBoxLayout* m_lowerPart = nullptr;
};

// The card shown while a finished recording is transcribed: a spinner over
// the progress in per cent and as a bar, and a note.
class TranscribingCard : public Card
{
    Q_OBJECT

public:
    TranscribingCard(const QString& title, const QString& note, QWidget* parent = nullptr);

    // `fraction` from 0 to 1.
    void setProgress(double fraction);

private:
    QLabel* m_percent;
    QProgressBar* m_bar;
};

// The transcript so far, under a header with the line count, a copy button
// and the button that hands the finished transcript to the AI. It shows
// itself once there are lines.
class TranscriptCard : public Card
{
    Q_OBJECT

public:
    // With `spinner`, a spinner turns beside the AI button while it works.
    TranscriptCard(MeetingRecorder& recorder, CaptureSession& session, bool spinner,
                   QWidget* parent = nullptr);

    void redraw();

private:
    void showLines();

    MeetingRecorder& m_recorder;
    CaptureSession& m_session;
    QLabel* m_lineCount;
    QPushButton* m_copy;
    QPushButton* m_extract;
    QWidget* m_spinner = nullptr;
    TranscriptList* m_list;
};
