#pragma once

#include "invoices/BrandProfile.h"
#include "invoices/InvoiceLayout.h"
#include "invoices/InvoiceMetadata.h"
#include "records/InvoiceTemplate.h"
#include "records/Profile.h"
#include "store/InvoiceDraft.h"

#include <QString>

#include <optional>

// The made-up invoices that the designer's previews render, and the bridge
// from a stored style to what the renderer takes. Fixed content: nothing here
// reads the user's work, and the amounts are given figures, the VAT 21 % of
// them. "Now" is Clock::now() at the moment of the call.
namespace DesignSamples {

// The current-style cards' sample: one line of 650 over the last 14 × 24 hours.
InvoiceDraft cardDraft();

// The upload route's sample in the interface language `lang`, in the
// profile's currency.
InvoiceDraft sampleDraft(const std::optional<Profile>& profile, const QString& lang);

// The website route's sample (Dutch texts) in the given currency.
InvoiceDraft previewDraft(const QString& currency);

// The profile's currency as stored (also when empty), else "EUR".
QString sampleCurrency(const std::optional<Profile>& profile);

// The cards' invoice number, dates, sample client and the VAT of the card
// sample (136.50).
InvoiceMetadata previewMetadata();

// A sample's VAT: 21 % of its lines, in cents.
double sampleVat(const InvoiceDraft& draft);

// The palette and fonts of a stored style; each absent colour falls back to
// the renderer's default, present ones are taken as they are.
BrandProfile brandProfile(const std::optional<InvoiceStyle>& style);

// The layout a stored style renders in.
InvoiceLayout resolvedTemplate(const std::optional<InvoiceStyle>& style);

} // namespace DesignSamples
