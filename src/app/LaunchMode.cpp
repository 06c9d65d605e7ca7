/*
 * Picks the run mode by comparing the entry after the program path with exact switches; the
 * entries behind it become the mode's paths or addresses.
 */
#include "app/LaunchMode.h"

using namespace Qt::StringLiterals;

LaunchMode LaunchMode::choose(const QStringList& arguments)
{
    if (arguments.size() >= 2 && arguments.at(1) == u"--transcribe-test"_s)
        return {Kind::transcribeTest, {}, {}};
    if (arguments.size() >= 3 && arguments.at(1) == u"--read-pdf"_s)
        return {Kind::readPdf, arguments.at(2), {}};
    if (arguments.size() >= 2 && arguments.at(1) == u"--render-server"_s)
        return {Kind::renderServer, {}, {}};
    // The size counts the program path and the switch, so two operands need four entries. With one
    // operand the size is 3 and the application starts instead.
    if (arguments.size() >= 4 && arguments.at(1) == u"--render-invoice"_s)
        return {Kind::renderInvoice, arguments.at(2), arguments.at(3)};
    if (arguments.size() >= 3 && arguments.at(1) == u"--homepage-screenshot"_s)
        return {Kind::homepageScreenshot, arguments.at(2), {}};
    if (arguments.size() >= 4 && arguments.at(1) == u"--web-sign-in"_s)
        return {Kind::webSignIn, arguments.at(2), arguments.at(3)};
    return {};
}

bool LaunchMode::isWebMode() const
{
    // Written as an exclusion, so a kind added to the enum counts as a web mode unless it is
    // listed here.
    return kind != Kind::application && kind != Kind::transcribeTest;
}
