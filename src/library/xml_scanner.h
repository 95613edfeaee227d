#pragma once
// A streaming reader of the XML that other DJ programs keep their
// collections in (rekordbox, Traktor, the Music app's property list). It
// takes the file in pieces and reports elements as they end, so that a
// collection of a hundred thousand tracks never sits in memory as a tree.
//
// It reads what these programs write: elements, attributes, text, CDATA,
// comments, processing instructions and a DOCTYPE (whose internal subset
// is skipped, not applied). What is not well-formed XML (an end tag that
// closes another element, a "<" inside an attribute value, a file cut in
// the middle) ends the reading there; everything reported before stays.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace djv {

// An attribute as it stands in the file: its value without the quotes and
// with its references not yet decoded (see xml_attribute_value).
struct XmlAttribute {
    std::string_view name;
    std::string_view raw_value;
};

// The first attribute of that name; empty when there is none.
std::string_view raw_attribute(std::span<const XmlAttribute> attributes, std::string_view name);

// What the scanner reports. Each call may end the reading by giving false.
// `depth` is 1 for the root element, 2 for its children, and so on.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    // The attributes are valid during the call only. An empty element
    // ("<X/>") is reported as a start followed at once by its end.
    virtual bool start_element(std::size_t depth, std::string_view name, std::span<const XmlAttribute> attributes) = 0;
    virtual bool end_element(std::size_t depth, std::string_view name) = 0;
    // Text inside an element, as it stands (references not decoded), or
    // the content of a CDATA section. One element's text may come in
    // several calls (around a comment or a CDATA section).
    virtual bool text(std::string_view raw, bool cdata) {
        (void)raw, (void)cdata;
        return true;
    }
};

class XmlScanner {
public:
    explicit XmlScanner(XmlHandler& handler) : handler_(handler) {}

    // The next bytes of the file; bytes that are not valid UTF-8 are dropped
    // first, as the VirtualDJ reader does. False once the reading has ended.
    bool feed(std::string_view bytes);
    // No more bytes come: what is left unfinished is dropped.
    void finish();

    // True when the reading ended on something that is not well-formed
    // (a file cut in the middle included).
    bool damaged() const { return damaged_; }

private:
    enum class Markup { none, tag, end_tag, comment, cdata, instruction, doctype };

    void take(std::string_view bytes);
    void walk();
    // Looks for the end of the markup that starts at `lt_`; false when the
    // text held does not reach it yet.
    bool find_markup_end();
    bool report_tag(std::string_view inner);
    bool report_end_tag(std::string_view inner);
    void fail() { damaged_ = ended_ = true; }
    void drop_read_text();

    XmlHandler& handler_;
    std::string text_;      // valid UTF-8, from the first byte not yet reported on
    std::string carry_;     // the start of a character cut off by the last piece
    std::size_t pos_ = 0;   // first byte not yet reported on
    std::size_t scan_ = 0;  // where the current search goes on
    std::size_t lt_ = 0;    // the "<" of the markup being looked at
    std::size_t gt_ = 0;    // one past the end of that markup once found
    Markup markup_ = Markup::none;
    char quote_ = 0;          // inside a tag: the quote of the value being crossed
    bool in_subset_ = false;  // inside a DOCTYPE's brackets
    std::size_t depth_ = 0;   // elements open
    bool seen_root_ = false;
    bool ended_ = false;
    bool damaged_ = false;
    std::vector<std::string> open_;  // names of the open elements (the first depth_), reused
    std::vector<XmlAttribute> attributes_;
};

// An attribute value decoded: references replaced by their characters and
// white space normalised as XML says (a tab or line break is a space).
// `storage` holds the text when it had to change; false when a reference
// is malformed or names no character that XML allows.
bool xml_attribute_value(std::string_view raw, std::string& storage, std::string_view& value);
// Text decoded and appended to `out`: references replaced, line breaks
// made "\n". False when a reference is malformed.
bool append_xml_text(std::string& out, std::string_view raw);

// Reads the regular file at `path` in pieces of a megabyte into the
// scanner, then finishes it. Anything but a regular file (a folder, a
// named pipe that nobody writes to) is not opened for reading at all.
// False when the file could not be opened.
bool scan_xml_file(const std::string& path, XmlScanner& scanner);

}  // namespace djv
