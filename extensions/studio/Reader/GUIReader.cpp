/*
 * Builds a GUI widget tree from a layout JSON file. widgetFromJsonFile reads and parses the file,
 * then picks the older (0250) or newer (0300) property reader from the "version" string. It hands
 * the document to createWidget, which loads the listed sprite sheets, walks "widgetTree"
 * depth-first and binds the "animation" block to the finished root. For each node, the
 * generation's createWidgetOfClass makes the widget by class name and runs a reader that applies
 * the common properties, the class's own keys, then colour and anchor. The generations differ in
 * how images are named, in layout fields and in how children attach. Numbers from the file pass
 * through helpers that bound enumeration values, drop non-finite floats and truncate floats to
 * int.
 */
#include "extensions/studio/Reader/GUIReader.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>


#include "engine/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "extensions/studio/Action/UIActionManager.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIPageView.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILabelAtlas.h"
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"
#include "extensions/studio/GUI/UIWidgets/UISlider.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"
#include "extensions/studio/Json/DictionaryHelper.h"
#include "extensions/studio/Json/JsonTextParser.h"

namespace engine {
namespace extension {

using gui::Widget;
typedef rapidjson::Value Value;

namespace {

// The single reader made by shareReader. It stays until purge releases it and clears this pointer.
GUIReader* s_sharedReader = nullptr;
// Set by setLanguagePack and read only by translated. While null, label, button and text field
// text from the file is used unchanged.
LanguagePackFunction s_languagePack = nullptr;

DictionaryHelper* dic()
{
    return DictionaryHelper::shareHelper();
}

// atoi without its overflow: leading blanks and a sign, then decimal
// digits, saturating at the int range.
long long decimalField(const std::string& text)
{
    size_t i = 0;
    // Blanks are the space and the ASCII range tab through carriage return, the same set isspace
    // accepts in the C locale.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    // Reading stops at the first non-digit: "12abc" gives 12, and "", "abc" or a lone "-" give 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Past INT_MAX the value is pinned to INT_MAX + 1, so further digits can not overflow long
        // long. After negation this gives exactly INT_MIN, and a positive result is cut back to
        // INT_MAX below. For example, "-99999999999" gives -2147483648 and "99999999999" gives
        // 2147483647.
        if (value > INT_MAX) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        value = INT_MAX;
    }
    return value;
}

// A colour of the low bytes of three ints.
ccColor3B lowBytes(int r, int g, int b)
{
    // Each channel keeps only its low 8 bits, so 256 becomes 0 and -1 becomes 255.
    return ccc3(static_cast<GLubyte>(r & 0xFF), static_cast<GLubyte>(g & 0xFF), static_cast<GLubyte>(b & 0xFF));
}

// Scroll views (list views too) keep their own clipping.
bool isScrollView(Widget* widget)
{
    // readLayout uses this to leave clipping alone for scroll and list views, which reach it
    // through the panel reader.
    return dynamic_cast<gui::ScrollView*>(widget) != nullptr;
}

// An enumeration value read from a file: one outside the enumeration's
// values (0 to last) takes the key's default, 0, so that no widget is
// handed a value its type can not hold.
template <class E>
E enumValue(const Value& options, const char* key, E last)
{
    const int value = DictionaryHelper::shareHelper()->getIntValue_json(options, key);
    // The range check runs on the int before the cast. For example, last itself is kept, while
    // last + 1 or -1 becomes 0.
    return static_cast<E>(value >= 0 && value <= static_cast<int>(last) ? value : 0);
}

// A number read as a float; one beyond the float range takes the default,
// so that no widget is given an infinite size or position.
float number(const Value& options, const char* key, float def = 0.0f)
{
    const float value = DictionaryHelper::shareHelper()->getFloatValue_json(options, key, def);
    // NaN fails isfinite as well and also takes the default.
    return std::isfinite(value) ? value : def;
}

// A number truncated toward zero to an int, 0 when it does not fit.
int truncated(float value)
{
    // The bounds are -2^31 and 2^31, both exact in float, so every value strictly between them
    // converts without overflow. NaN fails both comparisons and gives 0. For example, 3.9f gives
    // 3, -3.9f gives -3 and 3e9f gives 0.
    return value > -2147483648.0f && value < 2147483648.0f ? static_cast<int>(value) : 0;
}

} // namespace

void setLanguagePack(LanguagePackFunction hook)
{
    // Replaces any hook set before; passing null turns translation off.
    s_languagePack = hook;
}

LanguagePackFunction getLanguagePack()
{
    return s_languagePack;
}

// ---- GUIReader -------------------------------------------------------------

GUIReader* GUIReader::shareReader()
{
    // Built on the first call; later calls return the same object until purge.
    if (!s_sharedReader) {
        s_sharedReader = new GUIReader();
    }
    return s_sharedReader;
}

void GUIReader::purge()
{
    if (s_sharedReader) {
        // Drops the reference shareReader made, so the next shareReader call builds a fresh
        // reader.
        s_sharedReader->release();
        s_sharedReader = nullptr;
    }
}

int GUIReader::getVersionInteger(const char* text)
{
    if (!text) {
        return 0;
    }
    std::string rest = text;
    // Anything under seven characters, such as "1.2.0", reads as version 0, which later picks the
    // older reader.
    if (rest.size() < 7) {
        return 0;
    }
    long long fields[4];
    for (long long& field : fields) {
        const size_t dot = rest.find('.');
        if (dot != std::string::npos) {
            field = decimalField(rest.substr(0, dot));
            rest.erase(0, dot + 1);
        } else {
            // The last field is the whole remainder; what is read after it
            // drops one character at a time.
            field = decimalField(rest);
            // With fewer than three dots the remainder fills several fields. For example,
            // "10.20.30" gives 10, 20, 30, then "3" after one character is dropped, for 10000 +
            // 2000 + 300 + 3 = 12303.
            if (!rest.empty()) {
                rest.pop_back();
            }
        }
    }
    // Each field lies within int range, so this sum fits in long long and is only clamped to int
    // afterwards.
    const long long version = fields[0] * 1000 + fields[1] * 100 + fields[2] * 10 + fields[3];
    if (version > INT_MAX) {
        return INT_MAX;
    }
    if (version < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(version);
}

Widget* GUIReader::widgetFromJsonFile(const char* fileName)
{
    const char* name = fileName ? fileName : "";
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string fullPath = files->fullPathForFilename(name);
    const size_t slash = fullPath.find_last_of('/');
    // The directory of the resolved path, trailing slash included, becomes the prefix for every
    // image, sheet and font path the readers build. A path with no slash gives an empty prefix.
    m_strFilePath = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);

    unsigned long size = 0;
    // The buffer belongs to this method and is freed with delete[] on every path below, right
    // after it is parsed.
    unsigned char* bytes = files->getFileData(fullPath.c_str(), "r", &size);
    // A leading NUL byte counts as empty, as do a missing file and zero bytes.
    if (!bytes || size == 0 || bytes[0] == '\0') {
        // Missing, unreadable or empty: the layout tools read this line on
        // standard output.
        delete[] bytes;
        std::printf("read json file[%s] error!\n", name);
        std::fflush(stdout);
        return nullptr;
    }

    rapidjson::Document document;
    const JsonParseResult parsed = parseJsonText(document, reinterpret_cast<const char*>(bytes), size, name);
    delete[] bytes;
    // The file name was passed as the log source, so parseJsonText has already logged a depth
    // refusal; this path only returns null.
    if (parsed.tooDeep) {
        return nullptr;
    }
    if (!parsed) {
        CCLog("layout file %s is no valid JSON (%s); it is not loaded", name, parsed.describe().c_str());
        return nullptr;
    }
    // Every key below is looked up on the top level, so an array or scalar at the root is refused.
    if (!document.IsObject()) {
        CCLog("layout file %s holds no JSON object at its top level; it is not loaded", name);
        return nullptr;
    }

    const char* version = dic()->getStringValue_json(document, "version");
    WidgetPropertiesReader* reader = nullptr;
    if (version && getVersionInteger(version) > 249) {
        reader = new WidgetPropertiesReader0300();
    } else {
        reader = new WidgetPropertiesReader0250();
    }
    Widget* root = reader->createWidget(document, m_strFilePath.c_str(), name);
    // The reader serves this single build and is released as soon as the tree is returned.
    reader->release();
    return root;
}

// ---- The document ----------------------------------------------------------

Widget* WidgetPropertiesReader::createWidget(const Value& root, const char* jsonPath, const char* fileName)
{
    // The depth counter and too-deep flag start fresh for each document this reader builds.
    m_strFilePath = jsonPath ? jsonPath : "";
    m_nDepth = 0;
    m_bTooDeep = false;

    // Sheets are added to the shared frame cache before any widget is read, so frame names in the
    // tree can be found. Each sheet path is joined to the layout's directory, and a non-string
    // entry is logged and skipped.
    const int textures = dic()->getArrayCount_json(root, "textures");
    for (int i = 0; i < textures; ++i) {
        const char* sheet = dic()->getStringValueFromArray_json(root, "textures", i);
        if (!sheet) {
            CCLog("layout file %s: entry %d of \"textures\" is no file name and is skipped", fileName, i);
            continue;
        }
        const std::string path = m_strFilePath + sheet;
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(path.c_str());
    }

    // A missing or non-finite design size reads as 0 and fails the check below.
    const float designWidth = number(root, "designWidth");
    const float designHeight = number(root, "designHeight");
    if (!(designWidth > 0 && designHeight > 0)) {
        // The load goes on; a root without a size of its own takes the values read.
        std::printf("Read design size error!\n");
        std::fflush(stdout);
    }

    Widget* widget = widgetFromJsonDictionary(dic()->getSubDictionary_json(root, "widgetTree"));
    // A tree that goes too deep is refused whole, even though the widgets above the limit were
    // already built.
    if (m_bTooDeep) {
        CCLog("layout file %s nests its widgets deeper than %d levels; it is not loaded", fileName, kMaxDepth);
        // The tree built so far is autoreleased and goes with the pool.
        return nullptr;
    }
    if (!widget) {
        CCLog("layout file %s has no widget tree of a known class; it is not loaded", fileName);
        return nullptr;
    }
    // Only a root that its own properties left at zero size takes the design size, which may
    // itself be 0 after the failed check above.
    if (widget->getContentSize().equals(CCSize(0, 0))) {
        widget->setSize(CCSize(designWidth, designHeight));
    }
    ActionManager::shareManager()->initWithDictionary(fileName, dic()->getSubDictionary_json(root, "animation"),
                                                      widget);
    return widget;
}

Widget* WidgetPropertiesReader::widgetFromJsonDictionary(const Value& node)
{
    // Once the limit has been hit, every later call returns at once, so the walk unwinds without
    // building more.
    if (m_bTooDeep) {
        return nullptr;
    }
    // The depth counts the widgets above this node, and the root is read at depth 0. So with
    // kMaxDepth N, the deepest node built sits at depth N - 1.
    if (m_nDepth >= kMaxDepth) {
        m_bTooDeep = true;
        return nullptr;
    }
    const char* className = dic()->getStringValue_json(node, "classname");
    // A node without a string classname is skipped together with its whole subtree.
    if (!className) {
        return nullptr;
    }
    // createWidgetOfClass differs per generation; an unknown class name gives null.
    Widget* widget = createWidgetOfClass(className, dic()->getSubDictionary_json(node, "options"));
    if (!widget) {
        // Its children have nothing to hang on: they are not read.
        return nullptr;
    }
    // Depth rises only around the children, so siblings are read at the same level.
    ++m_nDepth;
    const int children = dic()->getArrayCount_json(node, "children");
    // The loop stops as soon as a descendant trips the limit; no later sibling is read.
    for (int i = 0; i < children && !m_bTooDeep; ++i) {
        Widget* child = widgetFromJsonDictionary(dic()->getSubDictionary_json(node, "children", i));
        // A child that comes back null (no class, unknown class or too deep) is left out, and the
        // remaining siblings are still read.
        if (child) {
            attachChild(widget, child);
        }
    }
    --m_nDepth;
    return widget;
}

void WidgetPropertiesReader::attachChild(Widget* parent, Widget* child)
{
    // The older generation adds every child plainly; the newer one overrides this for page and
    // list views.
    parent->addChild(child);
}

// ---- Shared property groups ---------------------------------------------------

void WidgetPropertiesReader::setBasicProps(Widget* widget, const Value& options)
{
    DictionaryHelper* d = dic();
    // A missing width or height reads as 0, and so does a missing x or y below.
    widget->setSize(CCSize(number(options, "width"), number(options, "height")));
    widget->setTag(d->getIntValue_json(options, "tag"));
    widget->setActionTag(d->getIntValue_json(options, "actiontag"));
    widget->setTouchEnabled(d->getBooleanValue_json(options, "touchAble"));
    widget->setName(d->getStringValue_json(options, "name", "default"));
    widget->setPosition(CCPoint(number(options, "x"), number(options, "y")));
    // Scale, rotation and visibility are set only when their key exists, so an absent key keeps
    // the widget's own value rather than the helper's default.
    if (d->checkObjectExist_json(options, "scaleX")) {
        widget->setScaleX(number(options, "scaleX", 1.0f));
    }
    if (d->checkObjectExist_json(options, "scaleY")) {
        widget->setScaleY(number(options, "scaleY", 1.0f));
    }
    if (d->checkObjectExist_json(options, "rotation")) {
        widget->setRotation(number(options, "rotation"));
    }
    if (d->checkObjectExist_json(options, "visible")) {
        widget->setVisible(d->getBooleanValue_json(options, "visible", true));
    }
    widget->setZOrder(d->getIntValue_json(options, "ZOrder"));
}

void WidgetPropertiesReader::setColorPropsForWidgetFromJsonDictionary(Widget* widget, const Value& options)
{
    DictionaryHelper* d = dic();
    if (d->checkObjectExist_json(options, "opacity")) {
        // Set only when present, keeping the low byte: for example, 300 becomes 44.
        widget->setOpacity(static_cast<GLubyte>(d->getIntValue_json(options, "opacity", 255) & 0xFF));
    }
    // Colour is always set, each channel defaulting to 255, so a widget without colour keys gets
    // white.
    widget->setColor(lowBytes(d->getIntValue_json(options, "colorR", 255), d->getIntValue_json(options, "colorG", 255),
                              d->getIntValue_json(options, "colorB", 255)));
    // A plain widget defaults to a centred anchor, every other widget type to the lower-left
    // corner; keys in the file override either.
    const float anchor = widget->getWidgetType() == gui::WidgetTypeWidget ? 0.5f : 0.0f;
    widget->setAnchorPoint(CCPoint(number(options, "anchorPointX", anchor),
                                   number(options, "anchorPointY", anchor)));
    widget->setFlipX(d->getBooleanValue_json(options, "flipX"));
    widget->setFlipY(d->getBooleanValue_json(options, "flipY"));
}

bool WidgetPropertiesReader::imageFromName(const Value& options, const char* key, std::string& storage,
                                           const char*& name, gui::TextureResType& type)
{
    const char* value = dic()->getStringValue_json(options, key);
    // With useMergedTexture the name is passed unchanged as a frame of a loaded sheet. This method
    // returns true on every path, so the older generation always calls the load, possibly with a
    // null name.
    if (dic()->getBooleanValue_json(options, "useMergedTexture")) {
        type = gui::UI_TEX_TYPE_PLIST;
        name = value;
        return true;
    }
    type = gui::UI_TEX_TYPE_LOCAL;
    if (!value || !*value) {
        name = nullptr;
        return true;
    }
    // name points into storage, so storage must outlive the load that uses it; this is why every
    // caller keeps one string per image.
    storage = m_strFilePath + value;
    name = storage.c_str();
    return true;
}

bool WidgetPropertiesReader::imageFromBlock(const Value& options, const char* key, std::string& storage,
                                            const char*& name, gui::TextureResType& type)
{
    const Value& block = dic()->getSubDictionary_json(options, key);
    const int resourceType = dic()->getIntValue_json(block, "resourceType");
    const char* path = dic()->getStringValue_json(block, "path");
    // resourceType 0 is a file under the layout's directory and 1 a frame name passed unchanged.
    // Any other value returns false, and the caller skips that load so the widget's texture is
    // left as it was.
    switch (resourceType) {
    case 0:
        type = gui::UI_TEX_TYPE_LOCAL;
        if (!path || !*path) {
            name = nullptr;
            return true;
        }
        storage = m_strFilePath + path;
        name = storage.c_str();
        return true;
    case 1:
        type = gui::UI_TEX_TYPE_PLIST;
        name = path;
        return true;
    default:
        return false;
    }
}

const char* WidgetPropertiesReader::translated(const char* text)
{
    // Only the newer generation looks text up in the language pack.
    if (!m_bNewFormat || !s_languagePack) {
        return text;
    }
    LanguagePackText out;
    out.text = nullptr;
    // out is preset before the call, so a hook that fills in nothing leaves text null and the
    // file's own text is used.
    out.length = ~0u;
    // The pack's text is used only when the hook returns 1 and gives a non-null text.
    if (s_languagePack(text, &out) == 1 && out.text) {
        return out.text;
    }
    return text;
}

void WidgetPropertiesReader::readImageView(Widget* widget, const Value& options)
{
    gui::ImageView* imageView = static_cast<gui::ImageView*>(widget);
    DictionaryHelper* d = dic();
    std::string storage;
    const char* name = nullptr;
    gui::TextureResType type = gui::UI_TEX_TYPE_LOCAL;
    bool scale9 = false;
    // The newer generation loads the texture before turning on scale-9, the older one after; each
    // keeps its own order.
    if (m_bNewFormat) {
        if (image(options, "fileName", "fileNameData", storage, name, type)) {
            imageView->loadTexture(name, type);
        }
        scale9 = d->getBooleanValue_json(options, "scale9Enable");
        imageView->setScale9Enabled(scale9);
    } else {
        scale9 = d->getBooleanValue_json(options, "scale9Enable");
        imageView->setScale9Enabled(scale9);
        if (image(options, "fileName", "fileNameData", storage, name, type)) {
            imageView->loadTexture(name, type);
        }
    }
    if (scale9) {
        // The scale-9 size is set only when both keys exist, while the cap insets are set whenever
        // scale-9 is on, with absent ones as 0.
        if (d->checkObjectExist_json(options, "scale9Width") && d->checkObjectExist_json(options, "scale9Height")) {
            imageView->setSize(CCSize(number(options, "scale9Width"),
                                      number(options, "scale9Height")));
        }
        imageView->setCapInsets(CCRect(number(options, "capInsetsX"),
                                       number(options, "capInsetsY"),
                                       number(options, "capInsetsWidth"),
                                       number(options, "capInsetsHeight")));
    }
}

void WidgetPropertiesReader::readLabel(Widget* widget, const Value& options)
{
    gui::Label* label = static_cast<gui::Label*>(widget);
    DictionaryHelper* d = dic();
    label->setTouchScaleChangeEnabled(d->getBooleanValue_json(options, "touchScaleEnable"));
    label->setText(translated(d->getStringValue_json(options, "text")));
    if (d->checkObjectExist_json(options, "fontSize")) {
        label->setFontSize(d->getIntValue_json(options, "fontSize"));
    }
    if (d->checkObjectExist_json(options, "fontName")) {
        label->setFontName(d->getStringValue_json(options, "fontName", ""));
    }
    // The text area is set only when both its keys exist, so one alone leaves the label's area
    // unchanged.
    if (d->checkObjectExist_json(options, "areaWidth") && d->checkObjectExist_json(options, "areaHeight")) {
        label->setTextAreaSize(
            CCSize(number(options, "areaWidth"), number(options, "areaHeight")));
    }
    if (d->checkObjectExist_json(options, "hAlignment")) {
        // Alignment values outside the enumeration fall back to its first value through enumValue.
        label->setTextHorizontalAlignment(enumValue(options, "hAlignment", kCCTextAlignmentRight));
    }
    if (d->checkObjectExist_json(options, "vAlignment")) {
        label->setTextVerticalAlignment(
            enumValue(options, "vAlignment", kCCVerticalTextAlignmentBottom));
    }
}

void WidgetPropertiesReader::readLabelAtlas(Widget* widget, const Value& options)
{
    gui::LabelAtlas* labelAtlas = static_cast<gui::LabelAtlas*>(widget);
    DictionaryHelper* d = dic();
    static const char* const kNeeded[] = {"stringValue", "charMapFile", "itemWidth", "itemHeight", "startCharMap"};
    // All five keys must exist or the label is left unset, even when the newer generation would
    // take the file from its data block.
    for (const char* key : kNeeded) {
        if (!d->checkObjectExist_json(options, key)) {
            return;
        }
    }
    std::string charMap;
    if (m_bNewFormat) {
        const Value& block = d->getSubDictionary_json(options, "charMapFileData");
        const char* path = d->getStringValue_json(block, "path");
        // Only a file resource with a non-empty path is taken; a frame resource leaves the label
        // unset.
        if (d->getIntValue_json(block, "resourceType") != 0 || !path || !*path) {
            return;
        }
        charMap = m_strFilePath + path;
    } else {
        const char* file = d->getStringValue_json(options, "charMapFile");
        if (!file || !*file) {
            return;
        }
        charMap = m_strFilePath + file;
    }
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    // Cell sizes are divided by the content scale factor. For example, itemWidth 32 at scale 2
    // gives a 16-pixel cell, and a scale of 0 yields an infinite or NaN quotient that truncated
    // turns into 0.
    const int cellWidth = truncated(static_cast<float>(d->getIntValue_json(options, "itemWidth")) / scale);
    const int cellHeight = truncated(static_cast<float>(d->getIntValue_json(options, "itemHeight")) / scale);
    const char* stringValue = d->getStringValue_json(options, "stringValue", "");
    const char* startCharMap = d->getStringValue_json(options, "startCharMap", "");
    labelAtlas->setProperty(stringValue, charMap, cellWidth, cellHeight, startCharMap);
}

void WidgetPropertiesReader::readLabelBMFont(Widget* widget, const Value& options)
{
    gui::LabelBMFont* labelBMFont = static_cast<gui::LabelBMFont*>(widget);
    DictionaryHelper* d = dic();
    const char* file = nullptr;
    // In the newer generation a frame resource gives no font file. A font is set only from a
    // non-empty path, joined to the layout's directory.
    if (m_bNewFormat) {
        const Value& block = d->getSubDictionary_json(options, "fileNameData");
        if (d->getIntValue_json(block, "resourceType") == 0) {
            file = d->getStringValue_json(block, "path");
        }
    } else {
        file = d->getStringValue_json(options, "fileName");
    }
    if (file && *file) {
        labelBMFont->setFntFile((m_strFilePath + file).c_str());
    }
    labelBMFont->setText(translated(d->getStringValue_json(options, "text")));
}

void WidgetPropertiesReader::readLayout(Widget* widget, const Value& options)
{
    gui::Layout* layout = static_cast<gui::Layout*>(widget);
    DictionaryHelper* d = dic();
    // Scroll and list views reach this method through the panel reader but keep their own clipping
    // setting.
    if (!isScrollView(widget)) {
        layout->setClippingEnabled(d->getBooleanValue_json(options, "clipAble"));
    }
    const bool scale9 = d->getBooleanValue_json(options, "backGroundScale9Enable");
    layout->setBackGroundImageScale9Enabled(scale9);
    // These channels are read without a default argument, unlike the 255 that the widget colour
    // and button title colour pass.
    const ccColor3B colour = lowBytes(d->getIntValue_json(options, "bgColorR"), d->getIntValue_json(options, "bgColorG"),
                                      d->getIntValue_json(options, "bgColorB"));
    const ccColor3B start =
        lowBytes(d->getIntValue_json(options, "bgStartColorR"), d->getIntValue_json(options, "bgStartColorG"),
                 d->getIntValue_json(options, "bgStartColorB"));
    const ccColor3B end = lowBytes(d->getIntValue_json(options, "bgEndColorR"),
                                   d->getIntValue_json(options, "bgEndColorG"), d->getIntValue_json(options, "bgEndColorB"));
    layout->setBackGroundColorVector(
        CCPoint(number(options, "vectorX"), number(options, "vectorY")));
    // The colour type, gradient pair and solid colour are all handed to the layout, whatever the
    // type is.
    layout->setBackGroundColorType(enumValue(options, "colorType", gui::LAYOUT_COLOR_GRADIENT));
    layout->setBackGroundColor(start, end);
    layout->setBackGroundColor(colour);
    layout->setBackGroundColorOpacity(d->getIntValue_json(options, "bgColorOpacity"));
    std::string storage;
    const char* name = nullptr;
    gui::TextureResType type = gui::UI_TEX_TYPE_LOCAL;
    if (image(options, "backGroundImage", "backGroundImageData", storage, name, type)) {
        layout->setBackGroundImage(name, type);
    }
    if (scale9) {
        layout->setBackGroundImageCapInsets(
            CCRect(number(options, "capInsetsX"), number(options, "capInsetsY"),
                   number(options, "capInsetsWidth"), number(options, "capInsetsHeight")));
    }
    // Only the newer generation reads a layout type; under the older one the layout keeps its own.
    if (m_bNewFormat) {
        layout->setLayoutType(enumValue(options, "layoutType", gui::LAYOUT_RELATIVE));
    }
}

void WidgetPropertiesReader::readButton(Widget* widget, const Value& options)
{
    gui::Button* button = static_cast<gui::Button*>(widget);
    DictionaryHelper* d = dic();
    const bool scale9 = d->getBooleanValue_json(options, "scale9Enable");
    button->setScale9Enabled(scale9);
    static const char* const kKeys[3][2] = {
        {"normal", "normalData"}, {"pressed", "pressedData"}, {"disabled", "disabledData"}};
    std::string storage[3];
    const char* names[3] = {nullptr, nullptr, nullptr};
    gui::TextureResType types[3] = {gui::UI_TEX_TYPE_LOCAL, gui::UI_TEX_TYPE_LOCAL, gui::UI_TEX_TYPE_LOCAL};
    bool load[3];
    // All three images are resolved before any load, each into its own storage string, so every
    // name still points into live storage when the loads run.
    for (int i = 0; i < 3; ++i) {
        load[i] = image(options, kKeys[i][0], kKeys[i][1], storage[i], names[i], types[i]);
    }
    // The newer generation loads each state separately, and only where its block resolved. The
    // older loads all three at once, using the normal image's resource type for all of them.
    if (m_bNewFormat) {
        if (load[0]) button->loadTextureNormal(names[0], types[0]);
        if (load[1]) button->loadTexturePressed(names[1], types[1]);
        if (load[2]) button->loadTextureDisabled(names[2], types[2]);
    } else {
        button->loadTextures(names[0], names[1], names[2], types[0]);
    }
    if (scale9) {
        button->setCapInsets(CCRect(number(options, "capInsetsX"),
                                    number(options, "capInsetsY"),
                                    number(options, "capInsetsWidth"),
                                    number(options, "capInsetsHeight")));
        // The scale-9 size needs both keys and is set after the cap insets.
        if (d->checkObjectExist_json(options, "scale9Width") && d->checkObjectExist_json(options, "scale9Height")) {
            button->setSize(CCSize(number(options, "scale9Width"),
                                   number(options, "scale9Height")));
        }
    }
    // Title text is set only when the key holds a string, so a missing key leaves the button's
    // title as it was.
    if (const char* text = d->getStringValue_json(options, "text")) {
        button->setTitleText(translated(text));
    }
    // The title colour is always set, defaulting to white.
    button->setTitleColor(lowBytes(d->getIntValue_json(options, "textColorR", 255),
                                   d->getIntValue_json(options, "textColorG", 255),
                                   d->getIntValue_json(options, "textColorB", 255)));
    if (d->checkObjectExist_json(options, "fontSize")) {
        button->setTitleFontSize(static_cast<float>(d->getIntValue_json(options, "fontSize")));
    }
    if (d->checkObjectExist_json(options, "fontName")) {
        button->setTitleFontName(d->getStringValue_json(options, "fontName", ""));
    }
}

void WidgetPropertiesReader::readCheckBox(Widget* widget, const Value& options)
{
    gui::CheckBox* checkBox = static_cast<gui::CheckBox*>(widget);
    static const char* const kKeys[5][2] = {{"backGroundBox", "backGroundBoxData"},
                                            {"backGroundBoxSelected", "backGroundBoxSelectedData"},
                                            {"frontCross", "frontCrossData"},
                                            {"backGroundBoxDisabled", "backGroundBoxDisabledData"},
                                            {"frontCrossDisabled", "frontCrossDisabledData"}};
    std::string storage[5];
    const char* names[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    gui::TextureResType types[5];
    bool load[5];
    // Every type starts as local before image may change it, since a newer-generation block with
    // an unknown resourceType leaves it untouched.
    for (int i = 0; i < 5; ++i) {
        types[i] = gui::UI_TEX_TYPE_LOCAL;
        load[i] = image(options, kKeys[i][0], kKeys[i][1], storage[i], names[i], types[i]);
    }
    // The older generation loads all five images at once using the background's resource type; the
    // newer one loads each image whose block resolved.
    if (!m_bNewFormat) {
        checkBox->loadTextures(names[0], names[1], names[2], names[3], names[4], types[0]);
        return;
    }
    if (load[0]) checkBox->loadTextureBackGround(names[0], types[0]);
    if (load[1]) checkBox->loadTextureBackGroundSelected(names[1], types[1]);
    if (load[2]) checkBox->loadTextureFrontCross(names[2], types[2]);
    if (load[3]) checkBox->loadTextureBackGroundDisabled(names[3], types[3]);
    if (load[4]) checkBox->loadTextureFrontCrossDisabled(names[4], types[4]);
}

void WidgetPropertiesReader::readLoadingBar(Widget* widget, const Value& options)
{
    gui::LoadingBar* bar = static_cast<gui::LoadingBar*>(widget);
    DictionaryHelper* d = dic();
    std::string storage;
    const char* name = nullptr;
    gui::TextureResType type = gui::UI_TEX_TYPE_LOCAL;
    if (image(options, "texture", "textureData", storage, name, type)) {
        bar->loadTexture(name, type);
    }
    // Scale-9 and its insets are read only by the newer generation. With scale-9 on, the size is
    // set again from width and height after the texture load.
    if (m_bNewFormat) {
        const bool scale9 = d->getBooleanValue_json(options, "scale9Enable");
        bar->setScale9Enabled(scale9);
        if (scale9) {
            bar->setCapInsets(CCRect(number(options, "capInsetsX"),
                                     number(options, "capInsetsY"),
                                     number(options, "capInsetsWidth"),
                                     number(options, "capInsetsHeight")));
            bar->setSize(CCSize(number(options, "width"), number(options, "height")));
        }
    }
    bar->setDirection(enumValue(options, "direction", gui::LoadingBarTypeRight));
    bar->setPercent(d->getIntValue_json(options, "percent"));
}

void WidgetPropertiesReader::readSlider(Widget* widget, const Value& options)
{
    gui::Slider* slider = static_cast<gui::Slider*>(widget);
    DictionaryHelper* d = dic();
    const bool scale9 = d->getBooleanValue_json(options, "barTextureScale9Enable");
    slider->setScale9Enabled(scale9);
    std::string storage;
    const char* name = nullptr;
    gui::TextureResType type = gui::UI_TEX_TYPE_LOCAL;
    // Both generations look for the plain name, the newer one then reads
    // the block.
    if (d->checkObjectExist_json(options, "barFileName")) {
        if (image(options, "barFileName", "barFileNameData", storage, name, type)) {
            slider->loadBarTexture(name, type);
        }
        if (scale9) {
            // With scale-9 on, "length" sets the width and the height stays the slider's current
            // height.
            slider->setSize(CCSize(number(options, "length"), slider->getContentSize().height));
        }
    }
    static const char* const kKeys[3][2] = {
        {"ballNormal", "ballNormalData"}, {"ballPressed", "ballPressedData"}, {"ballDisabled", "ballDisabledData"}};
    std::string balls[3];
    const char* names[3] = {nullptr, nullptr, nullptr};
    gui::TextureResType types[3] = {gui::UI_TEX_TYPE_LOCAL, gui::UI_TEX_TYPE_LOCAL, gui::UI_TEX_TYPE_LOCAL};
    bool load[3];
    for (int i = 0; i < 3; ++i) {
        // Each ball image gets its own storage string, because all three names must stay valid
        // until the loads below.
        load[i] = image(options, kKeys[i][0], kKeys[i][1], balls[i], names[i], types[i]);
    }
    if (m_bNewFormat) {
        if (load[0]) slider->loadSlidBallTextureNormal(names[0], types[0]);
        if (load[1]) slider->loadSlidBallTexturePressed(names[1], types[1]);
        if (load[2]) slider->loadSlidBallTextureDisabled(names[2], types[2]);
    } else {
        // The older generation loads all three ball images at once using the normal ball's
        // resource type.
        slider->loadSlidBallTextures(names[0], names[1], names[2], types[0]);
    }
    slider->setPercent(d->getIntValue_json(options, "percent"));
    // storage, name and type are reused for the progress bar because the bar texture load above
    // has already finished with them.
    if (image(options, "progressBarFileName", "progressBarData", storage, name, type)) {
        slider->loadProgressBarTexture(name, type);
    }
}

void WidgetPropertiesReader::readTextField(Widget* widget, const Value& options)
{
    gui::TextField* textField = static_cast<gui::TextField*>(widget);
    DictionaryHelper* d = dic();
    if (d->checkObjectExist_json(options, "placeHolder")) {
        textField->setPlaceHolder(d->getStringValue_json(options, "placeHolder", ""));
    }
    // A missing text reads as empty before it is translated.
    textField->setText(translated(d->getStringValue_json(options, "text", "")));
    if (d->checkObjectExist_json(options, "fontSize")) {
        textField->setFontSize(d->getIntValue_json(options, "fontSize"));
    }
    if (d->checkObjectExist_json(options, "fontName")) {
        textField->setFontName(d->getStringValue_json(options, "fontName", ""));
    }
    // The touch size is set only when both keys exist.
    if (d->checkObjectExist_json(options, "touchSizeWidth") && d->checkObjectExist_json(options, "touchSizeHeight")) {
        textField->setTouchSize(CCSize(number(options, "touchSizeWidth"),
                                       number(options, "touchSizeHeight")));
    }
    const bool maxLengthEnabled = d->getBooleanValue_json(options, "maxLengthEnable");
    textField->setMaxLengthEnabled(maxLengthEnabled);
    // The max length and password style text are read only when their switch is on.
    if (maxLengthEnabled) {
        textField->setMaxLength(d->getIntValue_json(options, "maxLength"));
    }
    const bool passwordEnabled = d->getBooleanValue_json(options, "passwordEnable");
    textField->setPasswordEnabled(passwordEnabled);
    if (passwordEnabled) {
        textField->setPasswordStyleText(d->getStringValue_json(options, "passwordStyleText", ""));
    }
}

void WidgetPropertiesReader::readScrollView(Widget* widget, const Value& options)
{
    gui::ScrollView* scrollView = static_cast<gui::ScrollView*>(widget);
    scrollView->setInnerContainerSize(CCSize(number(options, "innerWidth"), number(options, "innerHeight")));
    // The direction is read as a float and truncated. For example, 1.7 gives 1, while anything
    // outside 0 to SCROLLVIEW_DIR_BOTH, or not finite, gives 0.
    const int direction = truncated(number(options, "direction"));
    scrollView->setDirection(static_cast<gui::SCROLLVIEW_DIR>(
        direction >= 0 && direction <= gui::SCROLLVIEW_DIR_BOTH ? direction : 0));
}

// ---- The older generation ------------------------------------------------------

bool WidgetPropertiesReader0250::image(const Value& options, const char* oldKey, const char*, std::string& storage,
                                       const char*& name, gui::TextureResType& type)
{
    // The older generation ignores the block key and reads only the plain name.
    return imageFromName(options, oldKey, storage, name, type);
}

void WidgetPropertiesReader0250::setPropsForWidgetFromJsonDictionary(Widget* widget, const Value& options)
{
    // ignoreSize is applied only when the key exists, and before setBasicProps sets the size.
    if (dic()->checkObjectExist_json(options, "ignoreSize")) {
        widget->ignoreContentAdaptWithSize(dic()->getBooleanValue_json(options, "ignoreSize"));
    }
    setBasicProps(widget, options);
}

namespace {

// The widget classes both generations know, each with its properties set by
// the reader's own class reader; null for another name.
template <class Reader>
Widget* createWidgetOfSharedClass(Reader& reader, const std::string& name, const Value& options)
{
    Widget* widget = nullptr;
    // Class names must match exactly, case included. Aliases share a class: TextButton is a
    // Button, TextArea a Label, DragPanel a ScrollView and Panel a Layout.
    if (name == "Button" || name == "TextButton") {
        widget = gui::Button::create();
        reader.setPropsForButtonFromJsonDictionary(widget, options);
    } else if (name == "CheckBox") {
        widget = gui::CheckBox::create();
        reader.setPropsForCheckBoxFromJsonDictionary(widget, options);
    } else if (name == "Label" || name == "TextArea") {
        widget = gui::Label::create();
        reader.setPropsForLabelFromJsonDictionary(widget, options);
    } else if (name == "LabelAtlas") {
        widget = gui::LabelAtlas::create();
        reader.setPropsForLabelAtlasFromJsonDictionary(widget, options);
    } else if (name == "LoadingBar") {
        widget = gui::LoadingBar::create();
        reader.setPropsForLoadingBarFromJsonDictionary(widget, options);
    } else if (name == "ScrollView" || name == "DragPanel") {
        widget = gui::ScrollView::create();
        reader.setPropsForScrollViewFromJsonDictionary(widget, options);
    } else if (name == "TextField") {
        widget = gui::TextField::create();
        reader.setPropsForTextFieldFromJsonDictionary(widget, options);
    } else if (name == "ImageView") {
        widget = gui::ImageView::create();
        reader.setPropsForImageViewFromJsonDictionary(widget, options);
    } else if (name == "Panel") {
        widget = gui::Layout::create();
        reader.setPropsForLayoutFromJsonDictionary(widget, options);
    } else if (name == "Slider") {
        widget = gui::Slider::create();
        reader.setPropsForSliderFromJsonDictionary(widget, options);
    } else if (name == "LabelBMFont") {
        widget = gui::LabelBMFont::create();
        reader.setPropsForLabelBMFontFromJsonDictionary(widget, options);
    }
    return widget;
}

} // namespace

Widget* WidgetPropertiesReader0250::createWidgetOfClass(const char* className, const Value& options)
{
    // The class name becomes a std::string here; widgetFromJsonDictionary has already returned on
    // a null name.
    return createWidgetOfSharedClass(*this, className, options);
}

// Every class reader runs in the same order: the common properties, then the class's own keys,
// then colour, anchor and flip last, after any textures are loaded.
#define READER_CLASS(Reader, Class, read)                                                                            \
    void Reader::setPropsFor##Class##FromJsonDictionary(Widget* widget, const Value& options)                        \
    {                                                                                                                \
        setPropsForWidgetFromJsonDictionary(widget, options);                                                        \
        read(widget, options);                                                                                       \
        setColorPropsForWidgetFromJsonDictionary(widget, options);                                                   \
    }

READER_CLASS(WidgetPropertiesReader0250, Button, readButton)
READER_CLASS(WidgetPropertiesReader0250, CheckBox, readCheckBox)
READER_CLASS(WidgetPropertiesReader0250, ImageView, readImageView)
READER_CLASS(WidgetPropertiesReader0250, Label, readLabel)
READER_CLASS(WidgetPropertiesReader0250, LabelAtlas, readLabelAtlas)
READER_CLASS(WidgetPropertiesReader0250, LabelBMFont, readLabelBMFont)
READER_CLASS(WidgetPropertiesReader0250, LoadingBar, readLoadingBar)
READER_CLASS(WidgetPropertiesReader0250, Slider, readSlider)
READER_CLASS(WidgetPropertiesReader0250, TextField, readTextField)
READER_CLASS(WidgetPropertiesReader0250, Layout, readLayout)
READER_CLASS(WidgetPropertiesReader0300, Button, readButton)
READER_CLASS(WidgetPropertiesReader0300, CheckBox, readCheckBox)
READER_CLASS(WidgetPropertiesReader0300, ImageView, readImageView)
READER_CLASS(WidgetPropertiesReader0300, Label, readLabel)
READER_CLASS(WidgetPropertiesReader0300, LabelAtlas, readLabelAtlas)
READER_CLASS(WidgetPropertiesReader0300, LabelBMFont, readLabelBMFont)
READER_CLASS(WidgetPropertiesReader0300, LoadingBar, readLoadingBar)
READER_CLASS(WidgetPropertiesReader0300, Slider, readSlider)
READER_CLASS(WidgetPropertiesReader0300, TextField, readTextField)
READER_CLASS(WidgetPropertiesReader0300, Layout, readLayout)

#undef READER_CLASS

// A scroll view is read as a panel first, then its own keys.
#define READER_SCROLL_VIEW(Reader)                                                                                   \
    void Reader::setPropsForScrollViewFromJsonDictionary(Widget* widget, const Value& options)                       \
    {                                                                                                                \
        setPropsForLayoutFromJsonDictionary(widget, options);                                                        \
        readScrollView(widget, options);                                                                             \
        static_cast<gui::ScrollView*>(widget)->setBounceEnabled(dic()->getBooleanValue_json(options, "bounceEnable")); \
        setColorPropsForWidgetFromJsonDictionary(widget, options);                                                   \
    }

READER_SCROLL_VIEW(WidgetPropertiesReader0250)
READER_SCROLL_VIEW(WidgetPropertiesReader0300)

#undef READER_SCROLL_VIEW

// ---- The newer generation ------------------------------------------------------

bool WidgetPropertiesReader0300::image(const Value& options, const char*, const char* newKey, std::string& storage,
                                       const char*& name, gui::TextureResType& type)
{
    // The newer generation ignores the plain key and reads only the data block.
    return imageFromBlock(options, newKey, storage, name, type);
}

void WidgetPropertiesReader0300::setPropsForWidgetFromJsonDictionary(Widget* widget, const Value& options)
{
    DictionaryHelper* d = dic();
    if (d->checkObjectExist_json(options, "ignoreSize")) {
        widget->ignoreContentAdaptWithSize(d->getBooleanValue_json(options, "ignoreSize"));
    }
    // Size and position types accept values only up to the percent kind; anything else becomes 0.
    widget->setSizeType(enumValue(options, "sizeType", gui::SIZE_PERCENT));
    widget->setPositionType(enumValue(options, "positionType", gui::POSITION_PERCENT));
    // Percent values are passed on as read, checked only for being finite.
    widget->setSizePercent(
        CCPoint(number(options, "sizePercentX"), number(options, "sizePercentY")));
    widget->setPositionPercent(CCPoint(number(options, "positionPercentX"),
                                       number(options, "positionPercentY")));
    setBasicProps(widget, options);

    // Without a layoutParameter key no parameter is set on the widget.
    if (!d->checkObjectExist_json(options, "layoutParameter")) {
        return;
    }
    const Value& parameterOptions = d->getSubDictionary_json(options, "layoutParameter");
    gui::LayoutParameter* parameter = nullptr;
    // Type 1 makes a linear parameter and type 2 a relative one. Any other type sets neither a
    // parameter nor a margin.
    switch (d->getIntValue_json(parameterOptions, "type")) {
    case 1: {
        gui::LinearLayoutParameter* linear = gui::LinearLayoutParameter::create();
        linear->setGravity(enumValue(parameterOptions, "gravity", gui::LINEAR_GRAVITY_CENTER_HORIZONTAL));
        parameter = linear;
        break;
    }
    case 2: {
        gui::RelativeLayoutParameter* relative = gui::RelativeLayoutParameter::create();
        relative->setRelativeName(d->getStringValue_json(parameterOptions, "relativeName", ""));
        relative->setRelativeToWidgetName(d->getStringValue_json(parameterOptions, "relativeToName", ""));
        relative->setAlign(enumValue(parameterOptions, "align", gui::RELATIVE_LOCATION_BELOW_RIGHTALIGN));
        parameter = relative;
        break;
    }
    default:
        return;
    }
    gui::Margin margin;
    margin.left = number(parameterOptions, "marginLeft");
    margin.top = number(parameterOptions, "marginTop");
    margin.right = number(parameterOptions, "marginRight");
    // The bottom margin is read from "marginDown".
    margin.bottom = number(parameterOptions, "marginDown");
    parameter->setMargin(margin);
    widget->setLayoutParameter(parameter);
}

Widget* WidgetPropertiesReader0300::createWidgetOfClass(const char* className, const Value& options)
{
    const std::string name = className;
    Widget* widget = nullptr;
    // ListView and PageView exist only in the newer generation. Under the older one these names
    // find no entry in the shared table, so they come back null and their subtrees are skipped.
    if (name == "ListView") {
        widget = gui::ListView::create();
        setPropsForListViewFromJsonDictionary(widget, options);
    } else if (name == "PageView") {
        widget = gui::PageView::create();
        setPropsForPageViewFromJsonDictionary(widget, options);
    } else {
        widget = createWidgetOfSharedClass(*this, name, options);
    }
    return widget;
}

void WidgetPropertiesReader0300::attachChild(Widget* parent, Widget* child)
{
    // A page view takes only layouts as pages; any other child is logged and not attached
    // anywhere.
    if (gui::PageView* pageView = dynamic_cast<gui::PageView*>(parent)) {
        gui::Layout* page = dynamic_cast<gui::Layout*>(child);
        if (!page) {
            CCLog("layout: page view \"%s\" can not take \"%s\" as a page, only panels; it is left out",
                  parent->getName(), child->getName());
            return;
        }
        pageView->addPage(page);
    } else if (gui::ListView* listView = dynamic_cast<gui::ListView*>(parent)) {
        // A list view takes each child as an item at its end, in file order.
        listView->pushBackCustomItem(child);
    } else {
        parent->addChild(child);
    }
}

void WidgetPropertiesReader0300::setPropsForListViewFromJsonDictionary(Widget* widget, const Value& options)
{
    // A list view is read as a panel, then as a scroll view, then its gravity and item margin;
    // bounceEnable is not read for it.
    setPropsForLayoutFromJsonDictionary(widget, options);
    readScrollView(widget, options);
    gui::ListView* listView = static_cast<gui::ListView*>(widget);
    listView->setGravity(enumValue(options, "gravity", gui::LISTVIEW_GRAVITY_CENTER_VERTICAL));
    listView->setItemsMargin(number(options, "itemMargin"));
}

void WidgetPropertiesReader0300::setPropsForPageViewFromJsonDictionary(Widget* widget, const Value& options)
{
    // A page view reads only the panel keys; its pages arrive as children through attachChild.
    setPropsForLayoutFromJsonDictionary(widget, options);
}

} // namespace extension
} // namespace engine
