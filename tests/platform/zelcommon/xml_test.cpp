// Reading, writing and searching XML, and the XML of errors.
#include <gmock/gmock.h>

#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/xmlobject.h"

namespace {

using testing::ElementsAre;

// Gives depth elements, each inside the next: 2 gives "<a><a></a></a>", and 0 gives an empty text.
std::string Nested(size_t depth) {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text = "<a>" + text + "</a>";
  return text;
}

std::vector<std::string> IdsOf(const std::vector<const XmlObject*>& elements) {
  std::vector<std::string> ids;
  for (const XmlObject* element : elements) ids.push_back(element->GetAttributeValue("id"));
  return ids;
}

TEST(Xml, MarkupAndWhiteSpaceSurviveOnOneLine) {
  // A parser turns raw tabs and line ends in an attribute into spaces, and a raw "\r\n" in text
  // into "\n", so these must be written as character references to come back unchanged. "]]>" may
  // not stand raw in text either. The last three characters take two, three and four bytes in
  // UTF-8.
  const std::string awkward = " <a href=\"x\">&amp;'</a> ]]>\t\r\n\u00e9\u20ac\U0001F600 ";
  XmlObject element = XmlObject::WithTag("e");
  element.SetAttribute("v", awkward);
  element.SetContent(awkward);

  const std::string text = element.GetXmlString();
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(XmlObject(text).GetAttributeValue("v"), awkward);
  EXPECT_EQ(XmlObject(text).GetContent(), awkward);
}

TEST(Xml, OutputIsWellFormedWhateverBytesWentIn) {
  // Some are control characters that XML 1.0 can't express even as references; others aren't valid
  // UTF-8, such as a lead byte with nothing after it.
  const std::string notCharacters[] = {
      std::string(1, '\0'), "\x1B",     "\xFF", "\x80", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xEF\xBF\xBF",
      "\xF4\x90\x80\x80",   "\xE2\x82",
  };
  for (const std::string& bytes : notCharacters) {
    // A tag may not start with a digit or contain a space or "<", so this name can't be written as
    // it is.
    XmlObject element = XmlObject::WithTag("1 <" + bytes);
    element.SetAttribute("v", "x" + bytes);
    element.SetAttribute("bad name" + bytes, "");
    element.SetContent(bytes + "<x");

    // The constructor throws on text that isn't well formed, so getting past this line is already
    // half of the test.
    const XmlObject read(element.GetXmlString());
    // Matching only the start leaves open how many replacement characters a sequence of several
    // bytes turns into.
    EXPECT_THAT(read.GetAttributeValue("v"), testing::StartsWith("x\uFFFD"));
    EXPECT_THAT(read.GetContent(), testing::EndsWith("\uFFFD<x"));
  }
}

TEST(Xml, AttributesKeepTheirPlaceAndAnUntaggedElementIsItsChildren) {
  // Has no tag of its own, so adding it to an element puts x and y there directly, with nothing
  // around them.
  XmlObject list;
  list.AddObject(XmlObject("<x/>"));
  list.AddObject(XmlObject("<y/>"));
  // The line breaks between the elements are dropped, but the space that is all of w's content is
  // kept.
  XmlObject element("<e a='1' b='2'>\n  <w> </w>\n</e>");
  // Replaces the value where it stands: a stays in front of b.
  element.SetAttribute("a", -5);
  element.AddObject(list);

  EXPECT_EQ(element.GetXmlString(), R"(<e a="-5" b="2"><w> </w><x/><y/></e>)");
}

// Tag, attributes, text and children, to the last byte.
std::string Anatomy(const XmlObject& element) {
  // The brackets show the nesting, so the same children at another level give another text. An
  // element e with content "t" and a="1" becomes "[e|t|a=1;]".
  std::string text = "[" + element.GetTag() + "|" + element.GetContent() + "|";
  for (const char* name : {"a", "b", "bad name", "\xFF"}) {
    if (element.HasAttribute(name)) text += std::string(name) + "=" + element.GetAttributeValue(name) + ";";
  }
  for (const XmlObject& child : element.Objects()) text += Anatomy(child);
  return text + "]";
}

TEST(Xml, ReadingBackGivesWhatParsingTheTextGives) {
  // Builds an element whose attribute already needs escaping. The children come by value, so the
  // lambda may move them out of its own copy.
  const auto with = [](std::string tag, std::string content, std::vector<XmlObject> children = {}) {
    XmlObject element = XmlObject::WithTag(tag);
    element.SetContent(content);
    element.SetAttribute("a", "1 & \t<2>\r\n\"\u00e9\U0001F600");
    for (XmlObject& child : children) element.AddObject(std::move(child));
    return element;
  };
  XmlObject badAttribute = with("e", "");
  badAttribute.SetAttribute("bad name", "x");
  XmlObject badValue = with("e", "");
  badValue.SetAttribute("b", "\xC3(");
  XmlObject deep = with("a", "");
  // Starts from one level and adds kMaxDepth - 1, so this is the deepest tree that can still be
  // parsed. The case that wraps it once more goes one level over the limit.
  for (size_t i = 1; i < XmlObject::kMaxDepth; ++i) deep = with("a", "", {deep});

  // Among these are untagged elements at the top, inside others and inside each other, white space
  // beside children, and names and bytes that can't be written unchanged.
  const XmlObject cases[] = {
      with("e", "text", {with("c", ""), with("", "lost", {with("d", " "), with("", "", {with("f", "")})})}),
      with("e", " \t", {with("c", "")}),
      with("e", " \t", {with("", "")}),
      with("e", "\x01\xFF", {with("c", "\xE2\x82")}),
      with("1 <", "", {with("c:d-e.f", "")}),
      badAttribute,
      badValue,
      deep,
      with("a", "", {deep}),
      with("", "", {with("e", "")}),
      with("", "", {with("e", ""), with("f", "")}),
      XmlObject(),
  };
  for (const XmlObject& element : cases) {
    SCOPED_TRACE(element.GetXmlString());
    std::string parsed, readBack;
    try {
      // Going through the text is the reference. ReadBack must give the same tree, including
      // whatever writing and parsing change or drop.
      parsed = Anatomy(XmlObject(element.GetXmlString()));
    } catch (const ZelError& error) {
      // The detail of an error stands in for the tree, so that both ways must refuse the same
      // elements, and with the same detail.
      parsed = error.GetDetail();
    }
    try {
      readBack = Anatomy(XmlObject::ReadBack(element));
    } catch (const ZelError& error) {
      readBack = error.GetDetail();
    }
    EXPECT_EQ(readBack, parsed);
  }
}

TEST(Xml, MalformedAndHostileTextIsRefused) {
  const std::string refused[] = {
      "text",
      "<a>",
      "<a/><b/>",
      "<a x='1' x='2'/>",
      "<a>\xFF</a>",
      "<!DOCTYPE a [<!ENTITY e 'boom'>]><a>&e;</a>",
      "<!DOCTYPE a [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><a>&e;</a>",
      Nested(XmlObject::kMaxDepth + 1),
  };
  for (const std::string& text : refused) EXPECT_THROW(XmlObject{text}, ZelError) << text;

  // The limit itself is still accepted; the refused list has the text that is one level deeper.
  EXPECT_EQ(XmlObject(Nested(XmlObject::kMaxDepth)).GetTag(), "a");
  // Blank text isn't an error but gives an element without a tag.
  EXPECT_EQ(XmlObject(" \n").GetTag(), "");
}

TEST(Xml, SearchesGoInDocumentOrder) {
  const XmlObject root(
      "<s id='0'><s id='1' t='20'><s id='2' t='209'/></s><o t='209'/><s id='3' t='209'/></s>");

  // FindObjects looks only at direct children, so 2, which lies inside 1, is missing.
  // FindMatchingObjects goes down all levels, and puts 2 before 3 because it comes first in the
  // text. Neither returns the root, though it is an s too.
  EXPECT_THAT(IdsOf(root.FindObjects("s")), ElementsAre("1", "3"));
  EXPECT_THAT(IdsOf(root.FindMatchingObjects("s")), ElementsAre("1", "2", "3"));
  EXPECT_THAT(IdsOf(root.FindMatchingObjects("s", "@t='209'")), ElementsAre("2", "3"));
  // The whole value has to match: '20' finds 1 and isn't taken as the start of "209".
  EXPECT_EQ(root.FindFirstMatch("s", "@t='20'")->GetAttributeValue("id"), "1");
  EXPECT_EQ(root.FindFirstMatch("s", "@absent=''"), nullptr);
  // A condition that isn't of the form @name='value' matches nothing and doesn't throw.
  EXPECT_EQ(root.FindFirstMatch("s", "nonsense"), nullptr);
}

TEST(Errors, ShowMessageDetailAndCrossReference) {
  ZelError error("No <link>", "eth0");
  error.CrossReference("networkDevice", "linkTest");

  // Called through the base class, it must still write the error's form, with the message as key
  // and text and the detail as an attribute. A plain warning has its detail as the text.
  EXPECT_EQ(static_cast<const ZelWarning&>(error).GetXml(),
            R"(<error errorCode="networkDevice/linkTest" key="No &lt;link&gt;" detail="eth0">)"
            R"(No &lt;link&gt;</error>)");
  EXPECT_EQ(ZelWarning("Hot", "90 C").GetXml(), R"(<warning errorCode="" key="Hot">90 C</warning>)");
}

}  // namespace
