#pragma once

#include "earnings/EarningsGuide.h"
#include "platform/icons/Symbols.h"
#include "ui/Theme.h"

#include <QWidget>

#include <functional>

// A card that invites one action: a tinted round mark with a symbol, a title
// with an explanation, and a button that runs `action` (none without one).
QWidget* makeCtaCard(const QString& title, const QString& body, const QString& buttonLabel, SymbolName icon,
                     const ThemeColor& tint, const std::function<void()>& action);

// The three numbered steps towards the first invoice under a welcome heading;
// every step's button runs `action` (no buttons without one).
QWidget* makeStepsCard(const QList<EarningsGuide::Step>& steps, const std::function<void()>& action);
