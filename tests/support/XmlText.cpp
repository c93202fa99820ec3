/*
 * Runs the XML loader over the text and unwraps its result, whose first child is the document
 * element.
 */
#include "support/XmlText.h"

#include "core/util/xml/XMLLoader.h"
#include "support/TextStream.h"

IntrusivePtr<XMLElement> ParseXmlText(const std::string& text)
{
    XMLLoader loader { MakeTextStream(text) };
    IntrusivePtr<XMLElement> root = loader.Execute();
    if (!root || root->children.empty())
        return nullptr;
    return root->children.front().second;
}
