// The page table against the server's templates: every page template's
// class has a row, each row names one of those classes once, and the
// resolution pages share their object name and caption.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "dshow/pages/page_table.h"
#include "dshow/server/filter_templates.h"

namespace {

using namespace vandrel;

// A failed insert reveals a class with two rows, and the count reveals a row without a template.
// With both excluded, the rows are a subset of the templates, so equal sizes prove that no
// template lacks a row.
TEST(PageTable, HoldsEveryPageTemplateOnce) {
    std::set<std::string> templates;
    for (const dshow::FilterTemplate& t : dshow::FilterTemplates())
        if (t.kind == dshow::TemplateKind::kPropertyPage) templates.insert(t.pageClass);
    std::set<std::string> rows;
    for (const pages::PageRow& row : pages::PageRows()) {
        EXPECT_TRUE(rows.insert(row.pageClass).second) << row.pageClass << " twice";
        EXPECT_EQ(templates.count(row.pageClass), 1u) << row.pageClass << " has no template";
    }
    EXPECT_EQ(rows.size(), templates.size());
    // An unknown name and a null name both give a null pointer, so a caller of FindPageRow has to
    // check the result.
    EXPECT_EQ(pages::FindPageRow("CNoSuchPropertyPage"), nullptr);
    EXPECT_EQ(pages::FindPageRow(nullptr), nullptr);
}

// The two resolution pages have the same object name and caption 112 but dialogs of their own, 123
// and 1092, so only the class name tells their rows apart.
TEST(PageTable, GivesEachPageItsDialogAndCaption) {
    struct Case {
        const char* pageClass;
        const char* objectName;
        int dialog, title;
    };
    const Case cases[] = {
        {"CExposurePropertyPage", "VandrelCamExposure", 125, 115},
        {"CColorRgbPropertyPage", "VandrelCamColorRgb", 1096, 113},
        {"CMisc5FormatPropertyPage", "VandrelCamMisc", 1084, 114},
        {"CPrecisePropertyPage", "VandrelCamPrecise", 147, 146},
        {"CAdvancedPropertyPage", "VandrelCamAdvanced", 1104, 132},
        {"CSize33PropertyPage", "VandrelCamSize", 123, 112},
        {"CSize88PropertyPage", "VandrelCamSize", 1092, 112},
    };
    for (const Case& c : cases) {
        // PageRowOf returns a reference and cannot report a missing row through it, so the names
        // used here have to be in the table.
        const pages::PageRow& row = pages::PageRowOf(c.pageClass);
        EXPECT_STREQ(row.objectName, c.objectName) << c.pageClass;
        EXPECT_EQ(row.dialog, c.dialog) << c.pageClass;
        EXPECT_EQ(row.title, c.title) << c.pageClass;
    }
}

}  // namespace
