// An editor built over a model description the way the host builds it, with services that
// record messages and opened links, and a trace that records lines.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "BuiltComponent.h"
#include "armat/Text.h"
#include "core/tickets/ModelBinding.h"
#include "gui/editor/UIEditor.h"
#include "gui/editor/controls/UIControl.h"

namespace quillon::test {

class RecordingServices : public editor::EditorServices {
public:
    void ShowError(QWidget*, const QString& caption, const QString& text) override {
        errors.push_back((caption + QStringLiteral(" | ") + text).toStdString());
    }
    void OpenUrl(const QUrl& url) override { opened.push_back(url.toString().toStdString()); }

    std::vector<std::string> errors;
    std::vector<std::string> opened;
};

inline std::filesystem::path EditorData(const std::string& name) {
    return std::filesystem::path(QUILLON_TEST_DATA) / "editor" / name;
}

class EditorFixture : public ::testing::Test {
public:
    // Attaches the model and builds an editor over a host window; hostSequence runs the host's
    // refresh / evaluate / refresh. The editor uses component, the binding's when null.
    editor::CUIEditor& Build(const std::filesystem::path& model, const std::string& version,
                             int page = 0, bool hostSequence = true,
                             armat::IArmature* component = nullptr) {
        RegisterBuiltComponent();
        EXPECT_TRUE(binding.AttachModel(model, version, nullptr, nullptr));
        host = std::make_unique<QWidget>();
        host->resize(700, 420);
        editor = new editor::CUIEditor(component ? component : binding.Component(), model,
                                       "JTDialog", version, page, &services);
        EXPECT_TRUE(editor->Create(host.get(), nullptr));
        if (hostSequence) {
            editor->SetLoading(true);
            editor->RefreshFromRecord();
            editor->SetLoading(false);
            editor->EvaluateAllConstraints();
            editor->RefreshFromRecord();
        }
        return *editor;
    }

    void TearDown() override {
        delete editor;
        editor = nullptr;
    }

    std::string Field(const std::string& name) {
        armat::Variant v;
        EXPECT_EQ(binding.Component()->get_FieldValue(armat::Bstr(name), 0, &v), armat::S_OK);
        return editor::VariantText(v).toStdString();
    }
    void SetField(const std::string& name, const armat::Variant& v) {
        ASSERT_EQ(binding.Component()->put_FieldValue(armat::Bstr(name), 0, v), armat::S_OK);
    }

    template <class T>
    T* Control(const std::string& name) {
        return dynamic_cast<T*>(editor->FindControl(name));
    }

    ModelBinding binding;
    RecordingServices services;
    std::unique_ptr<QWidget> host;
    editor::CUIEditor* editor = nullptr;
};

}  // namespace quillon::test
