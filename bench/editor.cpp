// Speed of the ticket editor against plain Qt, each ratio from baseline and editor timed
// alternately in the same run on the thread's CPU clock (medians over the rounds):
//   build:    a 500-control form of 10 pages, item controls among them with their items / the
//             same 500 plain widgets at the same places, with the object and accessible names
//             that every widget of the program carries
//   refresh:  RefreshFromRecord over 500 bound controls / 500 FieldValue reads and setText
//   evaluate: EvaluateAllConstraints, 1,000 constraints over 500 controls / 100 over 50
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "armat/RegistryFile.h"
#include "armat/Text.h"
#include "core/tickets/ModelBinding.h"
#include "gui/editor/PageFont.h"
#include "gui/editor/UIEditor.h"
#include "gui/editor/controls/UIControl.h"

namespace {

using namespace quillon;
namespace fs = std::filesystem;

// Every form is split into this many pages, so a control count must be at least 10; with 500
// controls each page holds 50.
constexpr int kPages = 10;
// An odd count, so Median picks the true middle round, the eighth of 15.
constexpr int kRounds = 15;

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Takes a copy so callers keep their order; for an odd count the result is the middle element.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The kinds this editor builds, in turn, each bound to a field.
const char* const kKinds[] = {"UIEdit",       "UISpin",         "UICheckBox",  "UILabel",
                              "UIPushButton", "UIFrame",        "UIHyperlink", "UIRadioButton",
                              "UIList",       "UIDropDownList", "UIImageSet"};
// Must equal the number of entries in kKinds, which FormLayout cycles through by index.
constexpr int kKindCount = 11;
// Item controls get three items (image sets two images) side by side in their rectangle.
constexpr int kItems = 3;

bool HasItems(const std::string& kind) {
    return kind == "UIRadioButton" || kind == "UIList" || kind == "UIDropDownList" ||
           kind == "UIImageSet";
}

// Items sit side by side from the control's left edge, 26 units apart and 24 wide: at X=94 they
// start at 94, 120 and 146. Each item's Value is its index.
std::string ItemsXml(const std::string& kind, int x, int y, int h) {
    std::string xml;
    const bool images = kind == "UIImageSet";
    for (int k = 0; k < (images ? 2 : kItems); ++k)
        xml += std::string(images ? "<Image" : "<Item") + " name=\"i" + std::to_string(k) +
               "\" stringRef=\"Item " + std::to_string(k) + "\" Value=\"" + std::to_string(k) +
               "\" X=\"" + std::to_string(x + k * 26) + "\" Y=\"" + std::to_string(y) +
               "\" W=\"24\" H=\"" + std::to_string(h) + "\"/>";
    return xml;
}

struct PlacedControl {
    std::string kind;
    int x, y, w, h;
    bool bound;
};

// Kinds repeat every 11 controls, and on a page controls fill three columns 90 units apart and
// rows 14 apart. With 500 controls, control 53 is the fourth on the second page, placed at X=4,
// Y=18, and is a UIDropDownList.
std::vector<PlacedControl> FormLayout(int controls) {
    std::vector<PlacedControl> placed;
    for (int i = 0; i < controls; ++i) {
        const int onPage = i % (controls / kPages);
        const std::string kind = kKinds[i % kKindCount];
        placed.push_back({kind, 4 + (onPage % 3) * 90, 4 + (onPage / 3) * 14, 80, 12, true});
    }
    return placed;
}

// A model with field F<i> per control and, when constraints > 0, check boxes C<i> that hold and
// labels L<i> that two setText actions of each constraint change.
std::string ModelXml(const std::vector<PlacedControl>& placed, int constraints) {
    // Field F<i> is a two-byte WordField whose default alternates 0, 1, 0, and so on by index.
    std::string fields, rules, tabs;
    for (std::size_t i = 0; i < placed.size(); ++i)
        fields += "<Field name=\"F" + std::to_string(i) +
                  "\" xsi:type=\"WordField\" length=\"2\" defaultValue=\"" + std::to_string(i % 2) +
                  "\"/>";
    // Half the controls become check boxes, so constraint k tests C(k mod checks) and sets L(k mod
    // checks) and the next label. With 50 controls and 100 constraints, checks is 25 and
    // constraint 30 tests C5 and sets L5 and L6; each check box drives four constraints.
    const int checks = static_cast<int>(placed.size()) / 2;
    for (int k = 0; k < constraints; ++k) {
        const std::string c = std::to_string(k % checks);
        rules += "<Condition name=\"C" + c + "\" rel=\"==\" Value=\"0\"><UIAction name=\"L" +
                 std::to_string(k % checks) + "\" action=\"setText a" + std::to_string(k) +
                 "\"/><UIAction name=\"L" + std::to_string((k + 1) % checks) +
                 "\" action=\"setText b" + std::to_string(k) + "\"/></Condition>";
    }
    // Controls past perPage times kPages are left out; 500 and 50 divide evenly by 10, so none
    // are.
    const std::size_t perPage = placed.size() / kPages;
    for (std::size_t p = 0; p < kPages; ++p) {
        tabs += "<Tab stringRef=\"Page " + std::to_string(p) + "\">";
        for (std::size_t i = p * perPage; i < (p + 1) * perPage; ++i) {
            const PlacedControl& s = placed[i];
            std::string kind = s.kind, name = "N" + std::to_string(i), link;
            // Even positions become check boxes C<i/2> bound to F<i>, and odd ones become labels
            // L<i/2> with no link; control 6 becomes C3 on F6, and control 7 becomes L3.
            if (constraints > 0) {  // half bound check boxes, half unbound labels
                const bool check = i % 2 == 0;
                kind = check ? "UICheckBox" : "UILabel";
                name = (check ? "C" : "L") + std::to_string(i / 2);
                if (check) link = "<Link Key=\"F" + std::to_string(i) + "\"/>";
            } else if (s.bound) {
                link = "<Link Key=\"F" + std::to_string(i) + "\"/>";
            }
            // Spin limits are written on every control whatever its kind, and items are added only
            // for the four item kinds.
            tabs += "<Control xsi:type=\"" + kind + "\" name=\"" + name + "\" stringRef=\"t" +
                    std::to_string(i) + "\" X=\"" + std::to_string(s.x) + "\" Y=\"" +
                    std::to_string(s.y) + "\" W=\"" + std::to_string(s.w) + "\" H=\"" +
                    std::to_string(s.h) + "\" SpinMin=\"0\" SpinMax=\"9\" SpinStep=\"1\">" + link +
                    (HasItems(kind) ? ItemsXml(kind, s.x, s.y, s.h) : std::string()) + "</Control>";
        }
        tabs += "</Tab>";
    }
    return "<JTDescription xmlns:xsi=\"x\"><Version MinVersion=\"1.0\" "
           "MaxVersion=\"1.9\"><Data><JTData>"
           "<DataItem name=\"J\">" +
           fields +
           "</DataItem></JTData></Data><UserInterface><JTDialog><UI>"
           "<Constraints>" +
           rules + "</Constraints>" + tabs +
           "</UI></JTDialog></UserInterface></Version></JTDescription>";
}

struct Form {
    // Writes the model to a file named by process id and form name, so forms in one run and
    // concurrent runs do not collide, then attaches it at version 1.0; a failed attach throws.
    Form(const std::vector<PlacedControl>& placed, int constraints, const std::string& name) {
        model = fs::temp_directory_path() /
                ("quillon-bench-" + std::to_string(getpid()) + "-" + name + ".xml");
        std::ofstream(model) << ModelXml(placed, constraints);
        if (!binding.AttachModel(model, "1.0", nullptr, nullptr)) throw std::runtime_error("model");
        host.resize(900, 600);
    }
    ~Form() {
        // Setting KEEP in the environment leaves the model file in place for inspection.
        if (!getenv("KEEP")) fs::remove(model);
    }
    std::unique_ptr<editor::CUIEditor> Build() {
        // Each call makes a fresh editor on the same binding and host; the caller owns it, and the
        // build round destroys it outside the timed part.
        auto e =
            std::make_unique<editor::CUIEditor>(binding.Component(), model, "JTDialog", "1.0", 0);
        e->Create(&host, nullptr);
        return e;
    }
    fs::path model;
    ModelBinding binding;
    QWidget host;
};

// A list, a drop-down list, or a holder of radio buttons or pictures, with the same items.
QWidget* PlainItems(const PlacedControl& s, const QString& text) {
    // Image sets get two items, as in ItemsXml; every other kind gets three.
    const int count = s.kind == "UIImageSet" ? 2 : kItems;
    if (s.kind == "UIList" || s.kind == "UIDropDownList") {
        QStringList items;
        for (int k = 0; k < count; ++k)
            items << QStringLiteral("Item %1").arg(k);
        if (s.kind == "UIList") {
            auto* list = new QListWidget;
            list->addItems(items);
            return list;
        }
        auto* combo = new QComboBox;
        combo->addItems(items);
        return combo;
    }
    // Radio buttons or, for image sets, empty labels, 46 pixels apart, each named like the control
    // plus its index.
    auto* holder = new QWidget;
    for (int k = 0; k < count; ++k) {
        QWidget* item =
            s.kind == "UIRadioButton"
                ? static_cast<QWidget*>(new QRadioButton(QStringLiteral("Item %1").arg(k)))
                : new QLabel;
        item->setParent(holder);
        item->setObjectName(text + QString::number(k));
        item->setAccessibleName(text + QString::number(k));
        item->setGeometry(k * 46, 0, 42, 20);
    }
    return holder;
}

// The same widgets as the form, plain, on 10 pages.
std::vector<std::unique_ptr<QWidget>> PlainWidgets(QWidget& host,
                                                   const std::vector<PlacedControl>& placed) {
    std::vector<std::unique_ptr<QWidget>> pages;
    const std::size_t perPage = placed.size() / kPages;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        // A new page starts every perPage controls, each with the editor's page font; only the
        // first page is visible.
        if (i % perPage == 0) {
            pages.push_back(std::make_unique<QWidget>(&host));
            pages.back()->setFont(editor::PageFont());
            pages.back()->setGeometry(106, 0, 794, 600);
            pages.back()->setVisible(pages.size() == 1);
        }
        const PlacedControl& s = placed[i];
        const QString text = QStringLiteral("t%1").arg(i);
        QWidget* w = nullptr;
        if (s.kind == "UIEdit")
            w = new QLineEdit(text);
        else if (s.kind == "UISpin")
            w = new QSpinBox;
        else if (s.kind == "UICheckBox")
            w = new QCheckBox(text);
        else if (s.kind == "UIPushButton")
            w = new QPushButton(text);
        else if (s.kind == "UIFrame")
            w = new QGroupBox(text);
        else if (HasItems(s.kind))
            w = PlainItems(s, text);
        else
            w = new QLabel(text);
        w->setParent(pages.back().get());
        // Named as every widget of the program is.
        w->setObjectName(text);
        w->setAccessibleName(text);
        // Converts the layout's dialog units to pixels with the page base units, so both sides
        // size their widgets from the same numbers.
        w->setGeometry(editor::DialogRectToPixels(s.x, s.y, s.w, s.h, editor::PageBaseUnits()));
        w->show();
    }
    return pages;
}

// Field i gets (i + round) mod 2, so every field flips between 0 and 1 from one call to the next
// and each refresh has new values to show.
void Flip(armat::IArmature* c, int fields, int round) {
    for (int i = 0; i < fields; ++i)
        c->put_FieldValue(armat::Bstr("F" + std::to_string(i)), 0,
                          armat::Variant::I2(static_cast<std::int16_t>((i + round) % 2)));
}

// Runs baseline then editor once per round and returns the median of the per-round ratios, which
// can differ from the ratio of the two medians printed beside it.
double Ratio(const char* what, int rounds, const std::function<double()>& baseline,
             const std::function<double()>& mine) {
    std::vector<double> b, m, r;
    for (int i = 0; i < rounds; ++i) {
        // The event loop runs between two operations in the program: deliver what they posted.
        QCoreApplication::sendPostedEvents();
        const double tb = baseline();
        QCoreApplication::sendPostedEvents();
        const double tm = mine();
        b.push_back(tb);
        m.push_back(tm);
        r.push_back(tm / tb);
    }
    const double ratio = Median(r);
    std::printf("%-9s baseline %9.3f ms  editor %9.3f ms  ratio %.2f\n", what, Median(b) * 1e3,
                Median(m) * 1e3, ratio);
    return ratio;
}

}  // namespace

int main(int argc, char** argv) {
    // Runs without a display unless a platform has already been chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The component from this build, as the program finds it.
    const fs::path registry =
        fs::temp_directory_path() / ("quillon-bench-registry-" + std::to_string(getpid()));
    std::ofstream(registry) << "[CLSID\\" << armat::GuidToString(armat::CLSID_Armature)
                            << "\\InprocServer32]\n@=" << QUILLON_BIN_DIR << "/"
                            << armat::kArmatLibraryFile << "\n";
    setenv("ARMAT_REGISTRY", registry.c_str(), 1);

    const std::vector<PlacedControl> placed = FormLayout(500);
    Form form(placed, 0, "form");

    const double build = Ratio(
        "build", kRounds,
        [&] {
            const double t0 = CpuSeconds();
            // The plain pages are destroyed after the clock stops, so on both sides only
            // construction is timed.
            auto pages = PlainWidgets(form.host, placed);
            const double t = CpuSeconds() - t0;
            pages.clear();
            return t;
        },
        [&] {
            const double t0 = CpuSeconds();
            auto e = form.Build();
            const double t = CpuSeconds() - t0;
            e.reset();
            return t;
        });

    // A second plain set kept for the refresh round, holding the direct children of each page in
    // the order they were parented, so plainBound[i] is control i and reads F<i>.
    auto plain = PlainWidgets(form.host, placed);
    std::vector<QWidget*> plainBound;
    for (std::size_t p = 0; p < plain.size(); ++p)
        for (QWidget* w : plain[p]->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            plainBound.push_back(w);
    auto e = form.Build();
    armat::IArmature* c = form.binding.Component();
    int round = 0;
    const double refresh = Ratio(
        "refresh", kRounds,
        [&] {
            // Flip runs before the clock starts on both sides, and round advances on each call, so
            // every read or refresh finds changed values.
            Flip(c, 500, ++round);
            const double t0 = CpuSeconds();
            for (std::size_t i = 0; i < plainBound.size(); ++i) {
                armat::Variant v;
                c->get_FieldValue(armat::Bstr("F" + std::to_string(i)), 0, &v);
                const QString text = editor::VariantText(v);
                // QGroupBox is tested before QAbstractButton and QLabel. Radio holders match none
                // of the casts and are found through their radio children, while image-set holders
                // match nothing and are left as they are.
                if (auto* l = qobject_cast<QLineEdit*>(plainBound[i]))
                    l->setText(text);
                else if (auto* sb = qobject_cast<QSpinBox*>(plainBound[i]))
                    sb->setValue(text.toInt());
                else if (auto* g = qobject_cast<QGroupBox*>(plainBound[i]))
                    g->setTitle(text);
                else if (auto* b = qobject_cast<QAbstractButton*>(plainBound[i]))
                    b->setText(text);
                else if (auto* lb = qobject_cast<QLabel*>(plainBound[i]))
                    lb->setText(text);
                else if (auto* list = qobject_cast<QListWidget*>(plainBound[i]))
                    list->setCurrentRow(text.toInt());
                else if (auto* combo = qobject_cast<QComboBox*>(plainBound[i]))
                    combo->setCurrentIndex(text.toInt());
                else if (const auto radios = plainBound[i]->findChildren<QRadioButton*>();
                         !radios.empty())
                    radios[text.toInt()]->setChecked(true);
            }
            return CpuSeconds() - t0;
        },
        [&] {
            Flip(c, 500, ++round);
            const double t0 = CpuSeconds();
            e->RefreshFromRecord();
            return CpuSeconds() - t0;
        });
    // The refresh form's editor and plain widgets are destroyed before the constraint forms are
    // built.
    e.reset();
    plain.clear();

    // Here the baseline is the editor itself on a form a tenth the size: 50 controls and 100
    // constraints against 500 controls and 1,000 constraints.
    Form small(FormLayout(50), 100, "small");
    Form large(FormLayout(500), 1000, "large");
    auto smallEditor = small.Build();
    auto largeEditor = large.Build();
    // One refresh with loading set brings the record into both forms before any constraint is
    // evaluated.
    for (editor::CUIEditor* ed : {smallEditor.get(), largeEditor.get()}) {
        ed->SetLoading(true);
        ed->RefreshFromRecord();
        ed->SetLoading(false);
    }
    const double evaluate = Ratio(
        "evaluate", kRounds,
        [&] {
            const double t0 = CpuSeconds();
            smallEditor->EvaluateAllConstraints();
            return CpuSeconds() - t0;
        },
        [&] {
            const double t0 = CpuSeconds();
            largeEditor->EvaluateAllConstraints();
            return CpuSeconds() - t0;
        });
    smallEditor.reset();
    largeEditor.reset();
    // Removed only after every editor has been destroyed.
    fs::remove(registry);

    // The targets are only printed; the exit status is 0 whatever the ratios.
    std::printf(
        "ratios: build %.2f (target <= 2), refresh %.2f (target <= 2), evaluate %.2f (target <= "
        "12)\n",
        build, refresh, evaluate);
    return 0;
}
