#pragma once

#include "design/BrandDesign.h"
#include "invoices/InvoiceLayout.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class AIConsentStore;
class ClaudeBridge;

// The brand a model read from a source text, as far as its answer held
// usable values: each field is set only for a value that passed its check.
struct BrandAnswer
{
    std::optional<QString> company;
    std::optional<QString> address;
    std::optional<QString> email;
    std::optional<QString> website;
    std::optional<QString> phone;
    std::optional<QString> kvk;
    std::optional<QString> btw;
    std::optional<QString> iban;
    std::optional<QString> bankName;
    std::optional<QString> footer;
    std::optional<QString> accentHex;
    std::optional<QString> inkHex;
    std::optional<QString> paperHex;
    std::optional<QString> mutedHex;
    std::optional<QString> borderHex;
    std::optional<QString> bannerHex;
    std::optional<QString> displayFont;
    std::optional<QString> bodyFont;
    std::optional<InvoiceLayout> layout;
    std::optional<bool> headerDark; // from the layout, overridden by an explicit answer

    // The ten identity fields into the design (the upload route).
    void applyIdentity(BrandDesign& design) const;
    // Identity, colours, fonts, layout and header into the design (the website route).
    void applyAll(BrandDesign& design) const;

    bool operator==(const BrandAnswer&) const = default;
};

// Reads a brand's identity from a source text through the AI gateway: the
// text of an old invoice (upload route) or a homepage's HTML (website route).
// One request each, with a strict JSON answer that is checked value by
// value: a value of the wrong type, an empty text, a malformed colour or
// font, an unknown layout, a text with control characters or an outsized
// one is skipped, and the other values are still taken. Returns what it read;
// the caller puts it into its design.
class BrandExtractor : public QObject
{
    Q_OBJECT

public:
    // On the upload route the AI template design follows `read` (after the
    // identity is applied) and `requestFailed`, but not the other two.
    enum class Outcome {
        skipped,       // upload: no text, or no consent; nothing was sent
        requestFailed, // the gateway failed (consent, tool, time-out, provider)
        unreadable,    // the answer held no JSON object
        read,          // `answer` holds what was taken
    };

    struct Result
    {
        Outcome outcome = Outcome::skipped;
        BrandAnswer answer;
        // The website route's message for a failed request; none otherwise.
        std::optional<QString> message;

        bool operator==(const Result&) const = default;
    };

    static constexpr double timeoutSeconds = 180;
    static constexpr int invoiceTextBudget = 5000; // user-perceived characters
    static constexpr int htmlBudget = 8000;
    static QString model();
    static QString systemPrompt();

    // `consent` and `bridge` outlive the extractor (the application's shared ones).
    BrandExtractor(AIConsentStore& consent, const ClaudeBridge& bridge, QObject* parent = nullptr);

    // Upload route: nothing for an empty text; asks for consent, emits
    // requestStarted() and sends the first 5000 characters of the text.
    QCoro::Task<Result> fromInvoiceText(QString invoiceText);
    // Website route: the scan has asked for consent; sends the cleaned HTML.
    QCoro::Task<Result> fromHomepageHTML(QString html);

    static QString uploadPrompt(const QString& invoiceText);
    static QString websitePrompt(const QString& html);
    // Scripts, inline SVG drawings and comments (tags in lower case, as a
    // browser reads them) each replaced by one blank, in one pass.
    static QString cleanHTML(const QString& html);
    // The first balanced {...} of the text, else the text unchanged.
    static QString extractJSONObject(const QString& text);
    // The answer's JSON object read value by value; none without an object.
    static std::optional<BrandAnswer> readAnswer(const QString& answerText);
    // The first `count` user-perceived characters of the text.
    static QString leadingCharacters(const QString& text, int count);

signals:
    // The upload route obtained consent and sends its request now.
    void requestStarted();

private:
    static QCoro::Task<Result> send(ClaudeBridge bridge, QString userText);

    AIConsentStore& m_consent;
    const ClaudeBridge& m_bridge;
};
