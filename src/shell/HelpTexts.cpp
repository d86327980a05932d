/*
 * Supplies the window's explanatory texts as fixed plain strings. The functions share no state and
 * can be called in any order. The wording refers to tabs, lists and controls by their captions, so
 * a caption changed elsewhere needs the same change here.
 */
#include "shell/HelpTexts.h"

namespace qv::HelpTexts {

QString signIn()
{
    // The pieces join into one string with nothing between them, so a piece that runs on must end
    // with its own space. A double line break separates paragraphs.
    return QStringLiteral(
        "How it works: on the Setup tab, enter the words you want to watch for in the top half. "
        "For every word, Quorvane asks the major search engines, gathers their results, removes "
        "the duplicates and then visits each page itself to make sure the word really is there. "
        "What it finds is listed on the Results tab under New This Time. Later searches sort the "
        "pages into Still There, Gone and Returned, and only sites not seen before go into New "
        "This Time.\n\n"
        "Search engines can take up to six weeks to list a new page, so the bottom half of the "
        "Setup tab takes additional sites for Quorvane to crawl itself.\n\n"
        "On the Preferences tab you can limit how long to wait for a slow server, ignore sites "
        "that only link to you, and exclude the sites that are allowed to use your names. Then "
        "start the search on the Search tab.");
}

QString keywords()
{
    // The line is the unit: "blue river" on one line is a phrase, while "blue" and "river" on two
    // lines may stand apart.
    return QStringLiteral(
        "Enter one or several names per session. Words that must stand next to each other go on "
        "one line; words that may stand apart go on separate lines. Enter a site address to find "
        "the sites that link to it, or the file name of an image to find the pages that use that "
        "image.");
}

QString additionalSites()
{
    return QStringLiteral(
        "Add specific addresses to crawl besides the search engines, such as a stock site, an "
        "industry bulletin board or a magazine, to find pages the engines have not listed yet. "
        "Every site added makes the search considerably longer.");
}

QString newsgroups()
{
    // "The box below" ties this text to a place above its check box.
    return QStringLiteral(
        "Quorvane can also search the Usenet newsgroups for your words, through the DejaNews "
        "news search. Tick the box below to include the newsgroups in the next search.");
}

QString timeout()
{
    // Gone and Returned are the lists introduced in signIn, so the names must agree.
    return QStringLiteral(
        "The number of seconds to wait for a server before moving on. Slow servers, especially "
        "at mid-day, are better served by a higher value, which lowers the chance that active "
        "pages are put into Gone. A page missed because its server was slow comes back under "
        "Returned next time.");
}

QString filter()
{
    // "Ignore Links" quotes a check box's caption.
    return QStringLiteral(
        "With Ignore Links checked, a mention of your name that stands only inside a link is "
        "ignored. Most users leave it unchecked.");
}

QString exclusions()
{
    return QStringLiteral(
        "Enter a site that is reachable under several names once per name (with and without "
        "the www prefix). Enter the partners who may use your names too. You can add names on "
        "later searches. The http:// is optional.");
}

} // namespace qv::HelpTexts
