#pragma once

#include "ui/Card.h"

class QLabel;
class QPushButton;

// Shown while this computer has no speech model for the chosen language:
// says so, and offers a language that has one; the language menu offers
// the others.
class SpeechModelCard : public Card
{
    Q_OBJECT

public:
    explicit SpeechModelCard(QWidget* parent = nullptr);

    // The language without a model.
    void setLocaleId(const QString& localeId);

signals:
    void languageChosen(const QString& localeId);

private:
    QString m_localeId;
    QString m_offered;
    QLabel* m_title;
    QLabel* m_message;
    QPushButton* m_use;
};
