#pragma once

#include "design/BrandDesign.h"
#include "invoices/views/InvoiceRendering.h"

#include <QString>

class AppStore;

// What a design route's preview and inspector draw: the route's made-up
// sample invoice in the brand being built.
namespace DesignSample {

// The signed-in user's profile currency, "EUR" without a profile or currency.
QString currencyOf(const AppStore& store);

// The sample's number: "2026-0001" on the upload route, "210326-0001" on the
// website route.
QString sampleNumber(BrandDesignRules::Route route);

// The render inputs of the route's sample in `design`, dated from Clock::now().
InvoiceRenderInputs previewInputs(BrandDesignRules::Route route, const BrandDesign& design,
                                  const QString& currency);

} // namespace DesignSample
