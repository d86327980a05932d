/*
 * Declares functions that return the window's help texts as strings.
 */
#pragma once

#include <QString>

namespace qv::HelpTexts {

QString signIn();
QString keywords();
QString additionalSites();
QString newsgroups();
QString timeout();
QString filter();
QString exclusions();

} // namespace qv::HelpTexts
