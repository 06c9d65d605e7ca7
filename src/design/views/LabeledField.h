#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// A caption over a text input on the warm surface: one line, or several for
// addresses and footers. The input shows the caption as its accessible name.
// It neither trims nor checks what is typed.
class LabeledField : public QWidget
{
    Q_OBJECT

public:
    LabeledField(const QString& caption, bool multiline, QWidget* parent = nullptr);

    QString text() const;
    // Shows `text` without emitting edited().
    void setText(const QString& text);

    QString caption() const;
    // The one-line input, or null for a multi-line field.
    QLineEdit* lineEdit() const { return m_line; }
    // The multi-line input, or null for a one-line field.
    QPlainTextEdit* textEdit() const { return m_multi; }
    // Whichever input the field has.
    QWidget* input() const;

signals:
    // The user changed the text.
    void edited(const QString& text);

private:
    QLabel* m_caption;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_multi = nullptr;
};
