/*
 * Cuts the text into paragraphs at forced breaks, then fills lines of each with as many words as
 * fit. The lines are views, so the caller's text must outlive them.
 */
#include "text/LineBreaks.h"

namespace toolbox {

namespace {

bool isBreak(char c) { return c == '\n' || c == '\r'; }

// Greedy filling of one paragraph, which holds no forced break.
void breakParagraph(const Font& font, std::string_view paragraph, int width, std::vector<std::string_view>& lines) {
    size_t start = 0;
    while (start < paragraph.size() && paragraph[start] == ' ') ++start;
    if (start == paragraph.size()) {
        // A paragraph that is empty or all spaces still gives one empty line, so blank lines
        // survive.
        lines.push_back(paragraph.substr(paragraph.size()));
        return;
    }
    while (start < paragraph.size()) {
        // The first word is taken unmeasured, so even one that is too wide moves the loop on.
        size_t end = paragraph.find(' ', start);
        if (end == std::string_view::npos) end = paragraph.size();
        // Take words while the line still fits.
        while (end < paragraph.size()) {
            size_t next = paragraph.find(' ', end + 1);
            if (next == std::string_view::npos) next = paragraph.size();
            if (font.width(paragraph.substr(start, next - start)) > width) break;
            end = next;
        }
        lines.push_back(paragraph.substr(start, end - start));
        start = end;
        while (start < paragraph.size() && paragraph[start] == ' ') ++start;
    }
}

}  // namespace

std::vector<std::string_view> breakLines(const Font& font, std::string_view text, int width) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (;;) {
        size_t end = start;
        while (end < text.size() && !isBreak(text[end])) ++end;
        breakParagraph(font, text.substr(start, end - start), width, lines);
        // Tested after the paragraph is added: "a\n" gives "a" and an empty line, and empty text
        // gives one empty line.
        if (end == text.size()) break;
        // A CR LF pair is one break.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

}  // namespace toolbox
