#pragma once

// The reader of exported UI layout files: a JSON document whose top level
// names the sprite sheets to load, the design size, a tree of widget nodes
// and an animation section. The document's "version" picks one of two
// readers, one per generation of the format (before and from version 250);
// both build the widget tree node by node and set each widget's properties
// from its "options".
//
// Input is not trusted: a file that does not parse, a top level that is no
// object, or nesting deeper than the reader accepts fails the load with one
// log line; a value of the wrong JSON type reads as its default.
//
// Main thread only.

#include <string>

#include <rapidjson/document.h>

#include "engine/base/CCObject.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace engine {


namespace extension {

// What the translation hook hands back: the replacement text, and its
// length in bytes (all ones when the hook does not give it). The reader
// clears both before the call and reads only the text afterwards.
struct LanguagePackText {
    const char* text;
    unsigned int length;
};

// The translation hook for layout texts: takes the layout's text (null when
// the layout has none) and answers 1 when it put a replacement into out.
// The replacement must stay valid until the hook is called again.
typedef int (*LanguagePackFunction)(const char* text, LanguagePackText* out);

// Installs the hook for every later read of a layout of version 250 or
// later, replacing the earlier one; null switches translation off.
void setLanguagePack(LanguagePackFunction hook);
LanguagePackFunction getLanguagePack();

class GUIReader : public CCObject {
public:
    static GUIReader* shareReader();
    // Deletes the reader; the next shareReader() makes a fresh one.
    static void purge();

    // The root widget of the layout, autoreleased and held by nothing, or
    // null when the file can not be read or yields no widget.
    gui::Widget* widgetFromJsonFile(const char* fileName);
    // a.b.c.d as a * 1000 + b * 100 + c * 10 + d; 0 for a text shorter
    // than 7 characters.
    int getVersionInteger(const char* text);

    // The folder of the last layout file read, with its trailing "/".
    const std::string& getFilePath() const { return m_strFilePath; }

private:
    GUIReader() = default;

    std::string m_strFilePath;
};

// The reader of one document; lives for one widgetFromJsonFile call.
class WidgetPropertiesReader : public CCObject {
public:
    // Widgets nested deeper than this fail the load.
    static const int kMaxDepth = 200;

    // Reads the document whose top level is root: loads its sprite sheets,
    // builds the tree, sizes a root without a size of its own to the design
    // size and hands the animation section over. Null when the tree yields
    // no widget.
    virtual gui::Widget* createWidget(const rapidjson::Value& root, const char* jsonPath, const char* fileName);
    // The widget of one node with its subtree, or null.
    virtual gui::Widget* widgetFromJsonDictionary(const rapidjson::Value& node);
    virtual void setPropsForWidgetFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options) = 0;
    virtual void setColorPropsForWidgetFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);

protected:
    // A widget of the named class with its properties set, or null for a
    // class this generation does not know.
    virtual gui::Widget* createWidgetOfClass(const char* className, const rapidjson::Value& options) = 0;
    // Attaches a child's widget to its parent's.
    virtual void attachChild(gui::Widget* parent, gui::Widget* child);
    // The common properties both generations share, from "width" to
    // "ZOrder".
    void setBasicProps(gui::Widget* widget, const rapidjson::Value& options);

    // Where an image comes from. The older form names it with a plain
    // name under oldKey (and the node's "useMergedTexture" says whether
    // names are sprite frames); the newer with a resource block under
    // newKey. False when nothing is to be loaded for it; else the name to
    // pass (null for none) and its type.
    virtual bool image(const rapidjson::Value& options, const char* oldKey, const char* newKey,
                       std::string& storage, const char*& name, gui::TextureResType& type) = 0;
    bool imageFromName(const rapidjson::Value& options, const char* key, std::string& storage, const char*& name,
                       gui::TextureResType& type);
    bool imageFromBlock(const rapidjson::Value& options, const char* key, std::string& storage, const char*& name,
                        gui::TextureResType& type);
    // A text through the translation hook when this generation applies it.
    const char* translated(const char* text);

    // The class readers' own keys, shared by both generations (each knows
    // where the generations differ).
    void readImageView(gui::Widget* widget, const rapidjson::Value& options);
    void readLabel(gui::Widget* widget, const rapidjson::Value& options);
    void readLabelAtlas(gui::Widget* widget, const rapidjson::Value& options);
    void readLabelBMFont(gui::Widget* widget, const rapidjson::Value& options);
    void readLayout(gui::Widget* widget, const rapidjson::Value& options);
    void readButton(gui::Widget* widget, const rapidjson::Value& options);
    void readCheckBox(gui::Widget* widget, const rapidjson::Value& options);
    void readLoadingBar(gui::Widget* widget, const rapidjson::Value& options);
    void readSlider(gui::Widget* widget, const rapidjson::Value& options);
    void readTextField(gui::Widget* widget, const rapidjson::Value& options);
    void readScrollView(gui::Widget* widget, const rapidjson::Value& options);

    std::string m_strFilePath;
    bool m_bNewFormat = false;
    int m_nDepth = 0;
    bool m_bTooDeep = false;
};

class WidgetPropertiesReader0250 : public WidgetPropertiesReader {
public:
    void setPropsForWidgetFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options) override;

    virtual void setPropsForButtonFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForCheckBoxFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForImageViewFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForLabelFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForLabelAtlasFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForLabelBMFontFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForLoadingBarFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForSliderFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForTextFieldFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForLayoutFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForScrollViewFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);

protected:
    gui::Widget* createWidgetOfClass(const char* className, const rapidjson::Value& options) override;
    bool image(const rapidjson::Value& options, const char* oldKey, const char* newKey, std::string& storage,
               const char*& name, gui::TextureResType& type) override;
};

class WidgetPropertiesReader0300 : public WidgetPropertiesReader {
public:
    WidgetPropertiesReader0300()
    {
        m_bNewFormat = true;
    }

    void setPropsForWidgetFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options) override;

    virtual void setPropsForButtonFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForCheckBoxFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForImageViewFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForLabelFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForLabelAtlasFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForLabelBMFontFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForLoadingBarFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForSliderFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForTextFieldFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForLayoutFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForPageViewFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForScrollViewFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForListViewFromJsonDictionary(gui::Widget* widget, const rapidjson::Value& options);

protected:
    gui::Widget* createWidgetOfClass(const char* className, const rapidjson::Value& options) override;
    // Pages of a page view, items of a list view, children of the rest.
    void attachChild(gui::Widget* parent, gui::Widget* child) override;
    bool image(const rapidjson::Value& options, const char* oldKey, const char* newKey, std::string& storage,
               const char*& name, gui::TextureResType& type) override;
};

} // namespace extension
} // namespace engine
