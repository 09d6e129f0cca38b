// An editor over the item and grid cases, with the fields that Validate was called for.
#pragma once

#include <string>
#include <vector>

#include "gui_editor/EditorFixture.h"

namespace quillon::test {

// Both the fixture and the dump test find their item cases and expected dumps under the items
// folder of the test data.
inline std::filesystem::path ItemsData(const std::string& name) {
    return std::filesystem::path(QUILLON_TEST_DATA) / "items" / name;
}

class ItemsFixture : public EditorFixture {
public:
    void SetUp() override {
        Build(ItemsData("Item Cases.xml"), "1.0");
        // Each FieldChanged that the component raises appends the field's name to validated, so a
        // test can check which fields Validate reached and in what order.
        ASSERT_EQ(validations.Connect(binding.Component(),
                                      [this](const std::string& f) { validated.push_back(f); }),
                  armat::S_OK);
        // Runs after building and connecting, so a test starts from an unmodified editor and only
        // its own edits set the flag.
        editor->SetModified(false);
    }
    void TearDown() override {
        // Disconnects before the base teardown, so the lambda, which captures this, is not called
        // while the editor is being torn down.
        validations.Disconnect();
        EditorFixture::TearDown();
    }
    // A failed read is reported as a test failure, but the text of whatever v then holds is still
    // returned; row is cast to 16 bits.
    std::string Row(const std::string& field, int row) {
        armat::Variant v;
        EXPECT_EQ(binding.Component()->get_FieldValue(armat::Bstr(field),
                                                      static_cast<std::uint16_t>(row), &v),
                  armat::S_OK);
        return editor::VariantText(v).toStdString();
    }
    void SetRow(const std::string& field, int row, const armat::Variant& v) {
        ASSERT_EQ(binding.Component()->put_FieldValue(armat::Bstr(field),
                                                      static_cast<std::uint16_t>(row), v),
                  armat::S_OK);
    }

    FieldChangedConnection validations;
    std::vector<std::string> validated;  // Validate raises FieldChanged with the field
};

}  // namespace quillon::test
