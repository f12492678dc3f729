// Construction of the main window's header and its five pages.
#include "ClampingSpinBox.h"
#include "ClickableLabel.h"
#include "DataFolder.h"
#include "GradientPanel.h"
#include "ImageButton.h"
#include "MainWindow.h"
#include "PathEdit.h"
#include "ProjectSettings.h"
#include "SvgPicture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <climits>

namespace {

// Navigation buttons in page order: object name, caption, icon, and the button's offset from the left
// edge of its caption label.
struct NavigationEntry
{
    // The object name is a lookup key as well: shortcuts() lists the same names, and addShortcuts
    // finds the button by it. A name changed here alone leaves the page without its shortcut,
    // because a button that is not found is skipped silently.
    const char* button;
    const char* label;
    const char* caption;
    const char* icon;
    // In pixels, and it may be negative. buildHeader makes the label 2 * offset + 24 wider than
    // the button: an offset of 4 gives 32 more, 0 gives 24 more, and -20 gives -16, a label
    // narrower than its button.
    int offset;
};
// The position in this table is the page number: buildHeader passes the index to navigate(), so
// the order must match the Page enum. A further entry also needs the loop bound in buildHeader
// raised, which is a plain 5.
const NavigationEntry Navigation[] = {
    {"btnMyProjects", "lblMyProjects", "My Projects", ":/quorvel/page-projects.svg", 0},
    {"btnMyArticles", "lblMyArticles", "My Articles", ":/quorvel/page-articles.svg", 4},
    {"btnSettings", "lblSettings", "Settings", ":/quorvel/page-settings.svg", -11},
    {"btnConfigureFTP", "lblConfigureFTP", "Configure FTP", ":/quorvel/page-ftp.svg", 4},
    {"btnGo", "lblGo", "Go!", ":/quorvel/page-go.svg", -20},
};

// Without a name the label keeps an empty object name, so a findChild by name cannot reach it. No
// buddy is set here either, and nameControls gives access keys to those labels that have one.
QLabel* caption(const QString& text, QWidget* parent, const char* name = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (name) {
        label->setObjectName(QString::fromLatin1(name));
    }
    return label;
}

// The role is a dynamic property, which a Qt style sheet can select on. It is set right after
// construction because a style sheet does not restyle a widget by itself when such a property
// changes after the widget has been styled.
QLabel* groupCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("groupCaption"));
    return label;
}

// nameControls and applyTabOrder look controls up by this object name. A spelling that differs
// from their tables raises no error there; the control just goes without its spoken name or its
// place in the tab order.
QLineEdit* lineEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// The text is read as Latin-1, so characters outside that set would come out wrong. An "&" in it
// would be the box's access key, and giveAccessKey leaves a text that already has one as it is.
QCheckBox* checkBox(const char* name, const char* text, QWidget* parent)
{
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Makes the button without connecting its click. The caller has to keep the pointer or rely on the
// object name to attach the action afterwards.
QPushButton* commandButton(const char* name, const char* text, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("role", QStringLiteral("command"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// QSpinBox starts with a range of 0 to 99 and clamps whatever is set outside its range. Setting
// the range at creation keeps a larger or negative project value from being cut when it is shown
// later.
QSpinBox* spinBox(const char* name, int minimum, int maximum, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    box->setMinimumWidth(90);
    return box;
}

// A group on the My Projects page: icon, large caption, then its buttons.
QWidget* commandGroup(const QString& icon, const QString& title, const QList<QPushButton*>& buttons, QWidget* parent)
{
    auto* group = new QWidget(parent);
    auto* layout = new QGridLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(4);
    // The icon spans the caption's row and one row per button, so it does not push the rows apart:
    // with two buttons the span is 1 + 2 = 3 rows. AlignTop holds it level with the caption.
    layout->addWidget(new SvgPicture(icon, QSize(40, 40), group), 0, 0, 1 + int(buttons.size()), 1, Qt::AlignTop);
    layout->addWidget(groupCaption(title, group), 0, 1);
    int row = 1;
    for (QPushButton* button : buttons) {
        // The callers make the buttons before the group exists, with the page as their parent.
        // From here on the group owns them, and they are shown, hidden and deleted with it.
        button->setParent(group);
        layout->addWidget(button, row++, 1, Qt::AlignLeft);
    }
    // Spare width goes to the caption and button column, so the icon's column stays as narrow as
    // the icon.
    layout->setColumnStretch(1, 1);
    return group;
}

// The folder tree's model: each folder's full path is its tool tip, for a name the pane cuts off.
class FolderTreeModel : public QFileSystemModel
{
public:
    using QFileSystemModel::QFileSystemModel;
    // The view asks for text, icon, tool tip and more through this one method, told apart by role.
    // Only the tool tip is answered here; the other roles must go on to the base class, or the
    // tree would lose its names and icons.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::ToolTipRole && index.isValid()) {
            // Qt keeps paths with forward slashes. The conversion gives the user the platform's
            // form, for example C:\Texts for C:/Texts on Windows, and changes nothing where "/" is
            // the native separator.
            return QDir::toNativeSeparators(filePath(index));
        }
        return QFileSystemModel::data(index, role);
    }
};

// Both template fields on My Articles take their request from here and differ in the title alone,
// so a change to the filter or the start folder applies to the two together.
FileDialogs::Request templateRequest(const QString& title)
{
    FileDialogs::Request request;
    request.kind = FileDialogs::Kind::OpenFile;
    request.title = title;
    request.filter = QStringLiteral("HTML files (*.html *.htm)");
    request.folder = dataFilePath(QStringLiteral("Templates"));
    return request;
}

} // namespace

// Nothing here goes into a layout: the logo and the two texts get fixed pixel positions, while the
// navigation buttons and labels are created and sized but not placed. Code that positions them can
// rely on m_navButtons and m_navLabels having the same order.
void MainWindow::buildHeader(QWidget* header)
{
    auto* logo = new SvgPicture(QStringLiteral(":/quorvel/logo.svg"), QSize(112, 112), header);
    // With its width of 112 the logo covers x from 18 to 130, and the name begins at 140. A larger
    // logo needs the positions of the name and the tagline moved as well.
    logo->move(18, 28);
    auto* name = caption(QStringLiteral("Quorvel"), header, "lblProductName");
    name->move(140, 52);
    auto* tagline = caption(QStringLiteral("Articles into web sites"), header, "lblProductTagline");
    tagline->move(144, 98);

    // The buttons and their captions sit in one widget, which screen readers see as a tab list.
    m_navTabs = new QWidget(header);
    m_navTabs->setObjectName(QStringLiteral("NavigationTabs"));
    m_navTabs->setAccessibleName(QStringLiteral("Pages"));
    // The 5 must equal the number of entries in Navigation: a larger bound would read past the end
    // of the table, a smaller one would leave pages without a button.
    for (int i = 0; i < 5; ++i) {
        const NavigationEntry& entry = Navigation[i];
        auto* button = new ImageButton(QString::fromLatin1(entry.icon), m_navTabs);
        button->setObjectName(QString::fromLatin1(entry.button));
        // addShortcuts later appends the keys to this tool tip, giving for example "My Projects
        // (Ctrl+1)". It therefore has to run after the header is built; before that it would find
        // no button at all.
        button->setToolTip(QString::fromLatin1(entry.caption));
        auto* label = new ClickableLabel(QString::fromLatin1(entry.caption), m_navTabs);
        label->setObjectName(QString::fromLatin1(entry.label));
        label->setProperty("role", QStringLiteral("navigation"));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setCursor(Qt::PointingHandCursor);
        // The caption is centred under its button: the button sits at the label's left edge plus the
        // entry's offset.
        label->resize(button->width() + 2 * entry.offset + 24, 22);
        // The lambda copies i, so the button keeps its own page number after the loop has moved
        // on. A reference would dangle once buildHeader returns. The label gets the same action,
        // which makes the caption as good a target as the icon.
        connect(button, &ImageButton::clicked, this, [this, i] { navigate(i); });
        connect(label, &ClickableLabel::clicked, this, [this, i] { navigate(i); });
        // The two lists grow in step, so one index means the same page in both. nameControls
        // depends on it: it takes the accessible name of m_navButtons[i] from the text of
        // m_navLabels[i].
        m_navButtons.append(button);
        m_navLabels.append(label);
    }
}

// Returns a page without a parent, so the caller must put it into a container that takes
// ownership. The seven buttons are neither connected nor kept as members here; other code reaches
// them by object name, as addShortcuts does.
QWidget* MainWindow::buildProjectsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("MyProjects"));
    auto* columns = new QHBoxLayout(page);
    columns->setContentsMargins(28, 14, 28, 10);
    columns->setSpacing(40);

    auto* left = new QVBoxLayout;
    left->setSpacing(14);
    left->addWidget(commandGroup(QStringLiteral(":/quorvel/page-articles.svg"), QStringLiteral("Begin working"),
                                 {commandButton("btnNew", "Start building a new project", page)}, page));
    left->addWidget(commandGroup(QStringLiteral(":/quorvel/page-projects.svg"), QStringLiteral("Open previous work"),
                                 {commandButton("btnLoad", "Open an existing project on your disk...", page)}, page));
    left->addWidget(commandGroup(QStringLiteral(":/quorvel/save.svg"), QStringLiteral("Save your work"),
                                 {commandButton("btnSave", "Save your current project and work", page),
                                  commandButton("btnSaveAs", "Save current project under a different name...", page)},
                                 page));
    // The stretch at the bottom takes the spare height, so the groups stay together at the top and
    // do not spread over a tall window.
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    right->setSpacing(14);
    right->addWidget(commandGroup(QStringLiteral(":/quorvel/help.svg"), QStringLiteral("Get Help"),
                                  {commandButton("btnHelp", "Help", page)}, page));
    right->addWidget(commandGroup(QStringLiteral(":/quorvel/logo.svg"), QStringLiteral("Resources"),
                                  {commandButton("btnVisitWebsite", "Visit Our Website", page),
                                   commandButton("btnResources", "Useful Resources", page)},
                                  page));
    right->addStretch(1);
    // The columns share the width 3 to 2, as far as their minimum sizes allow: of 1000 pixels left
    // after margins and spacing, the left one gets about 600 and the right one 400.
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    return page;
}

// Builds the text fields on top and three panes below. Control runs from left to right: the
// current folder in the tree sets the folder of the file list, and "Add selected articles" hands
// over to btnAddToListClick. The four text fields are not connected to the project here.
QWidget* MainWindow::buildArticlesPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("MyArticles"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 8, 14, 6);
    layout->setSpacing(6);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(14);
    fields->setVerticalSpacing(2);
    HTMLTemplate = new PathEdit(QStringLiteral("HTMLTemplate"),
                                templateRequest(QStringLiteral("Template to use for articles")), page);
    ArticleTemplate = new PathEdit(QStringLiteral("ArticleTemplate"),
                                   templateRequest(QStringLiteral("Template to use for article directory page")), page);
    ArticleDirectoryName = lineEdit("ArticleDirectoryName", page);
    MetaDescription = lineEdit("MetaDescription", page);
    // The captions stand above their fields in a grid and are no buddies of them, so nameControls
    // cannot derive a spoken name. These fields get theirs from its ControlNames table, where a
    // new field of this kind needs an entry.
    fields->addWidget(caption(QStringLiteral("Template to use for articles:"), page), 0, 0);
    fields->addWidget(HTMLTemplate, 1, 0);
    fields->addWidget(caption(QStringLiteral("Template to use for article directory page:"), page), 0, 1);
    fields->addWidget(ArticleTemplate, 1, 1);
    fields->addWidget(caption(QStringLiteral("Name of article directory page:"), page), 2, 0);
    fields->addWidget(ArticleDirectoryName, 3, 0);
    fields->addWidget(caption(QStringLiteral("Description of article directory page:"), page), 2, 1);
    fields->addWidget(MetaDescription, 3, 1);
    layout->addLayout(fields);

    // A view does not take ownership of its model, so the window is the parent of both file system
    // models and deletes them.
    m_folderModel = new FolderTreeModel(this);
    // Lists folders and drives but no files. QDir::Hidden is absent, so hidden folders do not
    // appear in the tree.
    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // The root path tells the model what to load and watch. The view's own root index is left
    // unset, so the tree begins at the top of the model: the drives on Windows, "/" on other
    // systems.
    m_folderModel->setRootPath(QDir::rootPath());
    ShellTreeView = new QTreeView(page);
    ShellTreeView->setObjectName(QStringLiteral("ShellTreeView"));
    ShellTreeView->setModel(m_folderModel);
    // Starts at 1 to keep the name, column 0, and hides the model's further details. It must come
    // after setModel, since the view has no columns to hide before it has a model.
    for (int column = 1; column < m_folderModel->columnCount(); ++column) {
        ShellTreeView->hideColumn(column);
    }
    ShellTreeView->setHeaderHidden(true);
    // Whole folder names: the column grows with the names and the pane scrolls sideways.
    ShellTreeView->header()->setStretchLastSection(false);
    // The mode is set for one section, which has to exist already; this is a second reason why
    // setModel comes first.
    ShellTreeView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ShellTreeView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    m_fileModel = new QFileSystemModel(this);
    // Files alone, so subfolders are not offered for selection. Unlike the folder tree, this list
    // does show hidden entries.
    m_fileModel->setFilter(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    m_fileModel->setReadOnly(false); // editing a name in place renames the file
    ShellListView = new QTreeView(page);
    ShellListView->setObjectName(QStringLiteral("ShellListView"));
    ShellListView->setModel(m_fileModel);
    // Without the branch marks and with expanding switched off, the tree view serves as a flat
    // table; it is a tree view so that it has columns and a header to sort by.
    ShellListView->setRootIsDecorated(false);
    ShellListView->setItemsExpandable(false);
    ShellListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Renaming starts with the platform's edit key or with a click on a name that is already
    // selected. Double-click is not among the triggers, so it does not open the editor.
    ShellListView->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    ShellListView->setSortingEnabled(true);
    // Enabling sorting sorts at once by whatever the header's indicator says, so the order by
    // name, ascending, is set explicitly afterwards. The user can still choose another column in
    // the header.
    ShellListView->sortByColumn(0, Qt::AscendingOrder);
    // Name and size, both readable in a narrow pane: the name takes what the size leaves.
    ShellListView->header()->setStretchLastSection(false);
    ShellListView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ShellListView->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Columns 2 and 3 of a QFileSystemModel are the file type and the modification date.
    ShellListView->hideColumn(2);
    ShellListView->hideColumn(3);

    FilesListBox = new QListWidget(page);
    FilesListBox->setObjectName(QStringLiteral("FilesListBox"));
    FilesListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list measures one row and uses its height for the rest, which keeps a long article list
    // quick to lay out. It holds as long as the rows are single lines of the same font.
    FilesListBox->setUniformItemSizes(true);
    // Full paths, cut at the front where the pane is narrow, so each row keeps its file name.
    FilesListBox->setTextElideMode(Qt::ElideLeft);

    // The three buttons are created under the page, but the layouts they are put in below move
    // them to their pane. They are local variables, so code outside this method reaches them by
    // object name.
    auto* btnAddToList = new QPushButton(QStringLiteral("Add selected articles"), page);
    btnAddToList->setObjectName(QStringLiteral("btnAddToList"));
    auto* btnRemoveFromList = new QPushButton(QStringLiteral("Delete selected articles from project"), page);
    btnRemoveFromList->setObjectName(QStringLiteral("btnRemoveFromList"));
    auto* btnClearList = new QPushButton(QStringLiteral("Empty list"), page);
    btnClearList->setObjectName(QStringLiteral("btnClearList"));
    connect(btnAddToList, &QPushButton::clicked, this, &MainWindow::btnAddToListClick);
    connect(btnRemoveFromList, &QPushButton::clicked, this, &MainWindow::btnRemoveFromListClick);
    connect(btnClearList, &QPushButton::clicked, this, &MainWindow::btnClearListClick);

    // Three panes side by side; the user sets their widths, which are kept with the window placement.
    ArticlePanes = new QSplitter(Qt::Horizontal, page);
    ArticlePanes->setObjectName(QStringLiteral("ArticlePanes"));
    // A pane cannot be dragged shut, so none of the three lists can vanish from the page.
    ArticlePanes->setChildrenCollapsible(false);
    // Puts a caption, the view and an optional row of buttons into a pane of their own. A null
    // buttons layout means no row, as for the folder tree. The view has the stretch, so spare
    // height goes to it and not to the caption or the buttons.
    auto addPane = [this](const QString& title, QWidget* view, QLayout* buttons) {
        auto* pane = new QWidget(ArticlePanes);
        auto* paneLayout = new QVBoxLayout(pane);
        paneLayout->setContentsMargins(0, 0, 0, 0);
        paneLayout->setSpacing(2);
        paneLayout->addWidget(caption(title, pane));
        paneLayout->addWidget(view, 1);
        if (buttons) {
            paneLayout->addLayout(buttons);
        }
        // The pane goes in last, so the order of the addPane calls is the order on screen, and the
        // indices given to setStretchFactor below count in that order.
        ArticlePanes->addWidget(pane);
    };
    addPane(QStringLiteral("Select location of articles:"), ShellTreeView, nullptr);
    auto* addButtons = new QHBoxLayout;
    addButtons->addStretch(1);
    addButtons->addWidget(btnAddToList);
    addPane(QStringLiteral("Select articles:"), ShellListView, addButtons);
    auto* listButtons = new QHBoxLayout;
    listButtons->setSpacing(4);
    listButtons->addWidget(btnRemoveFromList);
    listButtons->addWidget(btnClearList);
    addPane(QStringLiteral("Articles in this project:"), FilesListBox, listButtons);
    ArticlePanes->setStretchFactor(0, 3);
    ArticlePanes->setStretchFactor(1, 3);
    ArticlePanes->setStretchFactor(2, 4);
    // The start widths add up to 750; a splitter of another width shares its room out in
    // proportion to them. The stretch factors apply to later resizing: of 100 more pixels, the
    // panes get about 30, 30 and 40.
    ArticlePanes->setSizes({240, 230, 280});
    layout->addWidget(ArticlePanes, 1);

    // setModel gives the view a new selection model, so the connection has to be made after it,
    // and another setModel would lose it.
    connect(ShellTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // The current index is invalid when nothing is current any more, for instance
                // after the model was reset. The file list then stays on the folder it shows.
                if (current.isValid()) {
                    const QString folder = m_folderModel->filePath(current);
                    // An index belongs to its own model, so the path carries the folder from one
                    // model to the other. Both calls are needed: setRootPath makes the file model
                    // load and watch the folder, and setRootIndex makes the view show it.
                    ShellListView->setRootIndex(m_fileModel->setRootPath(folder));
                }
            });
    return page;
}

// The page is the scroll area itself, and the controls sit on a content widget inside it, so a low
// window scrolls instead of squeezing the groups. Apart from the Define button and the controls of
// the feed group, nothing is connected here.
QWidget* MainWindow::buildSettingsPage()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("Settings"));
    // The content follows the width of the viewport up to its maximum of 1100; beyond that the
    // alignment below centres it. Without this setting it would keep its own preferred size
    // whatever the window's width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("SettingsContent"));
    content->setMaximumWidth(1100); // as the other pages (MainWindow.cpp, ReadableWidth)
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(14, 4, 14, 10);
    layout->setSpacing(8);

    // File builder configuration
    auto* builder = new QGroupBox(QStringLiteral("File builder configuration"), content);
    auto* builderLayout = new QGridLayout(builder);
    chkPrefix = checkBox("chkPrefix", "Use a prefix for all the files:", builder);
    // The whole int range is allowed, negative numbers included, so an int from the project is
    // shown as it is and never clamped.
    Prefix = spinBox("Prefix", INT_MIN, INT_MAX, builder);
    chkAutoIncrease = checkBox("chkAutoIncrease", "Increment the prefix automatically for each file", builder);
    // The two separators exclude each other because they are radio buttons with the same parent.
    // Another radio button placed directly in this group box would join them. Their one-character
    // captions say little when read aloud, so nameControls gives them longer names.
    radioDash = new QRadioButton(QStringLiteral("-"), builder);
    radioDash->setObjectName(QStringLiteral("radioDash"));
    radioUnderscore = new QRadioButton(QStringLiteral("_"), builder);
    radioUnderscore->setObjectName(QStringLiteral("radioUnderscore"));
    FileExtension = new QComboBox(builder);
    FileExtension->setObjectName(QStringLiteral("FileExtension"));
    // The listed extensions are suggestions; the user may type another one. Being editable gives
    // the box a line edit of its own, to which nameControls copies the accessible name.
    FileExtension->setEditable(true);
    FileExtension->addItems({QStringLiteral(".html"), QStringLiteral(".htm"), QStringLiteral(".shtml"),
                             QStringLiteral(".php"), QStringLiteral(".asp")});
    FileExtension->setMinimumWidth(90);
    chkNoDescription = checkBox("chkNoDescription", "My articles do not come with a description", builder);
    FileDialogs::Request folderRequest;
    folderRequest.kind = FileDialogs::Kind::ExistingFolder;
    folderRequest.title = QStringLiteral("Please enter folder where to place output files");
    TargetDirectory = new PathEdit(QStringLiteral("TargetDirectory"), folderRequest, builder);

    auto* prefixRow = new QHBoxLayout;
    prefixRow->addWidget(chkPrefix);
    prefixRow->addWidget(Prefix);
    prefixRow->addStretch(1);
    builderLayout->addLayout(prefixRow, 0, 0);
    builderLayout->addWidget(chkAutoIncrease, 1, 0);
    auto* separatorRow = new QHBoxLayout;
    separatorRow->addWidget(caption(QStringLiteral("What should be used as a word separator?"), builder));
    separatorRow->addWidget(radioDash);
    separatorRow->addWidget(radioUnderscore);
    separatorRow->addStretch(1);
    builderLayout->addLayout(separatorRow, 0, 1);
    auto* extensionRow = new QHBoxLayout;
    QLabel* extensionCaption = caption(QStringLiteral("Please choose the extension of produced files:"), builder);
    // The row is a plain box layout, which the form loop in nameControls does not visit, so the
    // buddy is set here. With a buddy the caption can get an access key that moves the focus to
    // the drop-down.
    extensionCaption->setBuddy(FileExtension);
    extensionRow->addWidget(extensionCaption);
    extensionRow->addWidget(FileExtension);
    extensionRow->addStretch(1);
    builderLayout->addLayout(extensionRow, 1, 1);
    builderLayout->addWidget(chkNoDescription, 2, 0, 1, 2);
    builderLayout->addWidget(caption(QStringLiteral("Please enter folder where to place output files:"), builder), 3, 0,
                             1, 2);
    builderLayout->addWidget(TargetDirectory, 4, 0, 1, 2);
    layout->addWidget(builder);

    // Article layout settings
    auto* articleLayout = new QGroupBox(QStringLiteral("Article layout settings"), content);
    auto* articleLayoutBox = new QVBoxLayout(articleLayout);
    chkABold = checkBox("chkABold", "Mark as bold the first occurence of the keyword in the body of the article",
                        articleLayout);
    chkAItalic = checkBox("chkAItalic", "Mark as italic the first occurence of the keyword in the body of the article",
                          articleLayout);
    chkHItalic = checkBox("chkHItalic", "Mark as italic the keyword in the headline", articleLayout);
    chkMakeURLs =
        checkBox("chkMakeURLs", "Convert URLs inside the articles to clickable URLs in the HTML", articleLayout);
    for (QCheckBox* box : {chkABold, chkAItalic, chkHItalic, chkMakeURLs}) {
        articleLayoutBox->addWidget(box);
    }
    layout->addWidget(articleLayout);

    // Sitemap configuration
    auto* sitemap = new QGroupBox(QStringLiteral("Sitemap configuration"), content);
    auto* sitemapLayout = new QGridLayout(sitemap);
    chkNoArticles = checkBox("chkNoArticles", "Do not build article directory pages", sitemap);
    chkIncludeDescription =
        checkBox("chkIncludeDescription", "Use the article description on article directory pages", sitemap);
    lblNrArticles = caption(QStringLiteral("How many articles should be listed on each article directory page?"),
                            sitemap, "lblNrArticles");
    NrArticles = new ClampingSpinBox(sitemap);
    NrArticles->setObjectName(QStringLiteral("NrArticles"));
    NrArticles->setRange(ProjectSettings::MinNrArticles, ProjectSettings::MaxNrArticles);
    NrArticles->setMinimumWidth(90);
    // Decides what becomes of an unfinished entry that is out of range when editing ends: it goes
    // to the nearest bound, not back to the previous value. If the minimum were 5, a typed 3 would
    // become 5.
    NrArticles->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    lblADPage = caption(QStringLiteral("Enter your directory page:"), sitemap, "lblADPage");
    ADPage = lineEdit("ADPage", sitemap);
    ADPage->setReadOnly(true);
    ADPage->setFocusPolicy(Qt::ClickFocus); // shown, selectable, but no stop for Tab
    lblStartIndex =
        caption(QStringLiteral("Choose the starting index for article directory pages:"), sitemap, "lblStartIndex");
    StartIndex = spinBox("StartIndex", INT_MIN, INT_MAX, sitemap);
    sitemapLayout->addWidget(chkNoArticles, 0, 0, 1, 3);
    sitemapLayout->addWidget(chkIncludeDescription, 1, 0, 1, 3);
    sitemapLayout->addWidget(lblNrArticles, 2, 0, 1, 2);
    sitemapLayout->addWidget(NrArticles, 2, 2);
    sitemapLayout->addWidget(lblStartIndex, 3, 0, 1, 2);
    sitemapLayout->addWidget(StartIndex, 3, 2);
    sitemapLayout->addWidget(lblADPage, 4, 0);
    sitemapLayout->addWidget(ADPage, 4, 1, 1, 2);
    // The middle column takes the spare width. The spin boxes in column 2 therefore keep their
    // size at the right edge, while ADPage, which spans columns 1 and 2, grows with the window.
    sitemapLayout->setColumnStretch(1, 1);
    layout->addWidget(sitemap);

    // Automatic updates
    auto* updates = new QGroupBox(QStringLiteral("Automatic updates"), content);
    auto* updatesLayout = new QGridLayout(updates);
    chkUseFRESH = checkBox("chkUseFRESH", "Enable automatic updating of the site", updates);
    btnDefineFiles = new QPushButton(QStringLiteral("Define list of files to be updated..."), updates);
    btnDefineFiles->setObjectName(QStringLiteral("btnDefineFiles"));
    chkLinkToAD = checkBox("chkLinkToAD", "Link the following page to the list of article directory pages:", updates);
    FileDialogs::Request linkRequest;
    linkRequest.kind = FileDialogs::Kind::OpenFile;
    linkRequest.title = QStringLiteral("Link the following page to the list of article directory pages");
    linkRequest.filter = QStringLiteral("All files (*)");
    LinkToAD = new PathEdit(QStringLiteral("LinkToAD"), linkRequest, updates);
    // The panel gives its two radio buttons a parent of their own, and that makes them one
    // exclusive pair. The left margin of 18 indents them below the link option they belong to.
    auto* linkTextPanel = new QWidget(updates);
    linkTextPanel->setObjectName(QStringLiteral("pnlLinkText"));
    auto* linkTextLayout = new QVBoxLayout(linkTextPanel);
    linkTextLayout->setContentsMargins(18, 0, 0, 0);
    chkUseADPN = new QRadioButton(QStringLiteral("Use article directory page name as link"), linkTextPanel);
    chkUseADPN->setObjectName(QStringLiteral("chkUseADPN"));
    chkUseHD = new QRadioButton(QStringLiteral("Use first headline in article directory page as link"), linkTextPanel);
    chkUseHD->setObjectName(QStringLiteral("chkUseHD"));
    linkTextLayout->addWidget(chkUseADPN);
    linkTextLayout->addWidget(chkUseHD);
    updatesLayout->addWidget(chkUseFRESH, 0, 0);
    updatesLayout->addWidget(btnDefineFiles, 0, 1, Qt::AlignRight);
    updatesLayout->addWidget(chkLinkToAD, 1, 0, 1, 2);
    updatesLayout->addWidget(LinkToAD, 2, 0, 1, 2);
    updatesLayout->addWidget(linkTextPanel, 3, 0, 1, 2);
    layout->addWidget(updates);
    layout->addWidget(buildSiteFeedGroup(content));
    layout->addStretch(1);

    connect(btnDefineFiles, &QPushButton::clicked, this, &MainWindow::btnDefineFilesClick);
    // The content is handed over last because a scroll area needs the widget to have its layout by
    // then. From here on the scroll area owns it.
    scroll->setWidget(content);
    return scroll;
}

// The site address for the sitemap and the feed, and how many articles the feed lists.
QGroupBox* MainWindow::buildSiteFeedGroup(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral("Sitemap and feed"), parent);
    auto* form = new QFormLayout(group);
    SiteAddress = lineEdit("SiteAddress", group);
    SiteAddress->setPlaceholderText(QStringLiteral("https://example.org/notes/"));
    SiteAddress->setToolTip(QStringLiteral("The web address of the output folder. With an address, every build writes "
                                           "sitemap.xml and the feed feed.xml; without one, neither is written."));
    // The limits come from ProjectSettings, so the control and the project share one definition of
    // the permitted range.
    FeedEntries = spinBox("FeedEntries", ProjectSettings::MinFeedEntries, ProjectSettings::MaxFeedEntries, group);
    FeedEntries->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    form->addRow(QStringLiteral("Site address:"), SiteAddress);
    auto* entriesRow = new QHBoxLayout;
    // FeedEntries has to be the first item of the row. When a form's field is a layout,
    // nameControls takes the widget at position 0 as the field, and so gives this box the name
    // "Articles in the feed".
    entriesRow->addWidget(FeedEntries);
    entriesRow->addStretch(1);
    form->addRow(QStringLiteral("Articles in the feed:"), entriesRow);
    connect(SiteAddress, &QLineEdit::textChanged, this, [this](const QString& text) {
        // showProject sets the control from the project, and that emits the same signal as typing.
        // Without the check, merely showing a project would write back into it and mark it as
        // changed.
        if (!m_mirroring) {
            m_project.settings.SiteAddress = text;
            markChanged();
        }
    });
    // Fires during typing too, not just when the field is left: for 25 the setting may first
    // become 2, if that is in range, and then 25. The setting must stand any permitted value in
    // between.
    connect(FeedEntries, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_mirroring) {
            m_project.settings.FeedEntries = value;
            markChanged();
        }
    });
    return group;
}

// Builds the server form with the timer and test controls on the left and the proxy group on the
// right. The rows appear in the order of the addRow calls, while Tab follows the separate table in
// applyTabOrder, so a new control needs its place in both.
QWidget* MainWindow::buildFtpPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ConfigureFTP"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(28, 8, 28, 8);
    layout->addWidget(groupCaption(QStringLiteral("Your FTP configuration"), page));

    auto* columns = new QHBoxLayout;
    columns->setSpacing(24);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->setVerticalSpacing(5);
    FTPHostname = lineEdit("FTPHostname", page);
    FTPPort = lineEdit("FTPPort", page);
    FTPUsername = lineEdit("FTPUsername", page);
    FTPPassword = lineEdit("FTPPassword", page);
    // The echo mode masks what is drawn and keeps the text from being copied out of the field;
    // text() still returns the password as typed.
    FTPPassword->setEchoMode(QLineEdit::Password);
    FTPDirectory = lineEdit("FTPDirectory", page);
    FTPPassive = checkBox("FTPPassive", "Passive transfer", page);
    FTPUseProxy = checkBox("FTPUseProxy", "Use a proxy server", page);
    // FTP or SFTP. By SFTP the host key is checked (the connection test asks to trust an unknown one),
    // and a key file or the SSH agent may log in instead of the password.
    Protocol = new QComboBox(page);
    Protocol->setObjectName(QStringLiteral("Protocol"));
    // Items are added in table order, so an item's index equals its position in ProtocolNames. The
    // encryption, frequency and proxy type boxes below are filled in the same way; reordering a
    // table changes what an index means.
    for (const char* name : ProtocolNames) {
        Protocol->addItem(QString::fromLatin1(name));
    }
    lblProtocolNote = caption(QStringLiteral("SFTP goes straight to the server over SSH: no proxy, no FTP encryption."),
                              page, "lblProtocolNote");
    PrivateKeyFile = lineEdit("PrivateKeyFile", page);
    PrivateKeyFile->setPlaceholderText(QStringLiteral("SFTP: or the SSH agent, the password"));
    PrivateKeyPassphrase = lineEdit("PrivateKeyPassphrase", page);
    PrivateKeyPassphrase->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Protocol:"), Protocol);
    // An empty label text leaves the label column blank and lines the widget up with the fields.
    // nameControls passes such rows over, so a check box there is known by its own caption.
    form->addRow(QString(), lblProtocolNote);
    form->addRow(QStringLiteral("Your host name:"), FTPHostname);
    form->addRow(QStringLiteral("Port to use:"), FTPPort);
    form->addRow(QStringLiteral("Your user name:"), FTPUsername);
    form->addRow(QStringLiteral("Your password:"), FTPPassword);
    form->addRow(QStringLiteral("Private key file:"), PrivateKeyFile);
    form->addRow(QStringLiteral("Key passphrase:"), PrivateKeyPassphrase);
    form->addRow(QStringLiteral("Directory to upload to:"), FTPDirectory);
    form->addRow(QString(), FTPPassive);
    form->addRow(QString(), FTPUseProxy);
    // Skips pages the server already holds as this program last sent them (see Publisher).
    UploadChangedOnly = checkBox("UploadChangedOnly", "Upload only pages that changed", page);
    form->addRow(QString(), UploadChangedOnly);

    // TLS for the log-in and the transfers. The certificate trusted by its fingerprint is not edited
    // here: the connection test asks when the server's certificate fails its checks.
    FTPEncryption = new QComboBox(page);
    FTPEncryption->setObjectName(QStringLiteral("FTPEncryption"));
    for (const char* name : EncryptionNames) {
        FTPEncryption->addItem(QString::fromLatin1(name));
    }
    form->addRow(QStringLiteral("Encryption:"), FTPEncryption);
    // Sessions that share an upload: a host far away is reached in a fraction of the time.
    FTPConnections = new ClampingSpinBox(page);
    FTPConnections->setObjectName(QStringLiteral("FTPConnections"));
    FTPConnections->setRange(ProjectSettings::MinFtpConnections, ProjectSettings::MaxFtpConnections);
    FTPConnections->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    FTPConnections->setToolTip(QStringLiteral("How many connections an upload uses at once. Many hosts allow 4 to 8 "
                                              "per account; fewer are used when the server refuses more."));
    form->addRow(QStringLiteral("Connections:"), FTPConnections);

    // Scheduled uploads ([FTPSpecific] EnableSchedule and UploadFrequency); the box also sets the Go!
    // page's button caption ("Process and Schedule" or "Process and Upload").
    chkEnableSchedule = checkBox("chkEnableSchedule", "Enable Scheduled Uploads", page);
    lblUploadFrequency = caption(QStringLiteral("Select Upload Frequency:"), page, "lblUploadFrequency");
    comboUploadFrequency = new QComboBox(page);
    comboUploadFrequency->setObjectName(QStringLiteral("comboUploadFrequency"));
    for (const char* name : UploadFrequencyNames) {
        comboUploadFrequency->addItem(QString::fromLatin1(name));
    }
    // addRow sets the buddy when it creates the label from a text, but not when it is given a
    // finished label as here, so it is set by hand.
    lblUploadFrequency->setBuddy(comboUploadFrequency);
    form->addRow(QString(), chkEnableSchedule);
    form->addRow(lblUploadFrequency, comboUploadFrequency);
    // Whether anything will start scheduled publishing on this computer, and how the last turn failed.
    lblTimerStatus = caption(QString(), page, "lblTimerStatus");
    // The status is a sentence of varying length; without wrapping, a long one would widen the
    // whole form.
    lblTimerStatus->setWordWrap(true);
    lblTimerStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnInstallTimer = new QPushButton(QStringLiteral("Install the Timer for Scheduled Publishing"), page);
    btnInstallTimer->setObjectName(QStringLiteral("btnInstallTimer"));
    // A widget hidden explicitly stays hidden when its page is shown, until something calls show()
    // or setVisible(true). The Cancel, Upload Again and Stop buttons and the progress display
    // start in the same way.
    btnInstallTimer->hide();
    connect(btnInstallTimer, &QPushButton::clicked, this, &MainWindow::btnInstallTimerClick);
    form->addRow(QString(), lblTimerStatus);
    form->addRow(QString(), btnInstallTimer);

    auto* left = new QVBoxLayout;
    left->addLayout(form);
    btnTest = new QPushButton(QStringLiteral("Test This Connection"), page);
    btnTest->setObjectName(QStringLiteral("btnTest"));
    btnTest->setCursor(Qt::PointingHandCursor);
    connect(btnTest, &QPushButton::clicked, this, &MainWindow::btnTestClick);
    btnCancelTest = new QPushButton(QStringLiteral("Cancel"), page);
    btnCancelTest->setObjectName(QStringLiteral("btnCancelTest"));
    // "Cancel" alone does not tell a screen reader user what is cancelled. The name is set here,
    // as the button has no entry in the ControlNames table.
    btnCancelTest->setAccessibleName(QStringLiteral("Cancel the connection test"));
    btnCancelTest->hide();
    connect(btnCancelTest, &QPushButton::clicked, this, &MainWindow::btnCancelTestClick);
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(btnTest);
    testRow->addWidget(btnCancelTest);
    testRow->addStretch(1);
    left->addLayout(testRow);
    left->addStretch(1);
    columns->addLayout(left, 1);

    ProxyGroup = new QGroupBox(QStringLiteral(" Proxy Settings "), page);
    ProxyGroup->setObjectName(QStringLiteral("ProxyGroup"));
    // Hidden or shown, the group keeps its room, so the fields beside it stay where they are.
    QSizePolicy proxyPolicy = ProxyGroup->sizePolicy();
    proxyPolicy.setRetainSizeWhenHidden(true);
    // sizePolicy() returned a copy, so the change has no effect until the policy is set back on
    // the group.
    ProxyGroup->setSizePolicy(proxyPolicy);
    auto* proxyForm = new QFormLayout(ProxyGroup);
    proxyForm->setLabelAlignment(Qt::AlignRight);
    proxyForm->setVerticalSpacing(5);
    FTPProxyHostname = lineEdit("FTPProxyHostname", ProxyGroup);
    FTPProxyPort = lineEdit("FTPProxyPort", ProxyGroup);
    FTPProxyUsername = lineEdit("FTPProxyUsername", ProxyGroup);
    FTPProxyPassword = lineEdit("FTPProxyPassword", ProxyGroup);
    FTPProxyPassword->setEchoMode(QLineEdit::Password);
    FTPProxyType = new QComboBox(ProxyGroup);
    FTPProxyType->setObjectName(QStringLiteral("FTPProxyType"));
    for (const char* name : ProxyTypeNames) {
        FTPProxyType->addItem(QString::fromLatin1(name));
    }
    proxyForm->addRow(QStringLiteral("Proxy host name:"), FTPProxyHostname);
    proxyForm->addRow(QStringLiteral("Proxy port:"), FTPProxyPort);
    proxyForm->addRow(QStringLiteral("Proxy username:"), FTPProxyUsername);
    proxyForm->addRow(QStringLiteral("Proxy password:"), FTPProxyPassword);
    proxyForm->addRow(QStringLiteral("Type of proxy:"), FTPProxyType);
    auto* right = new QVBoxLayout;
    right->addWidget(ProxyGroup);
    right->addStretch(1);
    columns->addLayout(right, 1);
    layout->addLayout(columns, 1);
    return page;
}

// The hidden controls keep no room here, unlike the proxy group on the FTP page, so those below
// move when one of them is shown or hidden. The two main buttons come first and are not displaced
// by this.
QWidget* MainWindow::buildGoPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Go"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(28, 8, 28, 12);
    auto* top = new QHBoxLayout;
    top->addWidget(new SvgPicture(QStringLiteral(":/quorvel/page-go.svg"), QSize(48, 48), page));
    top->addWidget(groupCaption(QStringLiteral("Start Building!"), page), 1);
    layout->addLayout(top);
    layout->addSpacing(10);

    btnProcess = new QPushButton(QStringLiteral("Process All Files Now!"), page);
    btnProcess->setObjectName(QStringLiteral("btnProcess"));
    btnProcessAndUpload = new QPushButton(QStringLiteral("Process And Upload All Files Now!"), page);
    btnProcessAndUpload->setObjectName(QStringLiteral("btnProcessAndUpload"));
    for (QPushButton* button : {btnProcess, btnProcessAndUpload}) {
        button->setProperty("role", QStringLiteral("go"));
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumWidth(320);
        // The alignment keeps a button at its own width, at least 320, in the middle of the page;
        // without it the layout would stretch the button across the whole width.
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    btnUploadAgain = new QPushButton(QStringLiteral("Upload Again"), page);
    btnUploadAgain->setObjectName(QStringLiteral("btnUploadAgain"));
    btnUploadAgain->setToolTip(QStringLiteral("The last upload did not finish: send what the output folder holds, "
                                              "without building"));
    btnUploadAgain->setMinimumWidth(320);
    // Hidden to match m_uploadUnfinished, which starts as false. The two have to change together,
    // or the button would offer an upload that is not pending.
    btnUploadAgain->hide();
    layout->addWidget(btnUploadAgain, 0, Qt::AlignHCenter);
    connect(btnUploadAgain, &QPushButton::clicked, this, &MainWindow::btnUploadAgainClick);
    btnStop = new QPushButton(QStringLiteral("Stop"), page);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setToolTip(QStringLiteral("Stop after the current article or file; pages written so far stay"));
    btnStop->setMinimumWidth(120);
    btnStop->hide();
    layout->addWidget(btnStop, 0, Qt::AlignHCenter);
    connect(btnStop, &QPushButton::clicked, this, &MainWindow::btnStopClick);
    connect(btnProcess, &QPushButton::clicked, this, &MainWindow::btnProcessClick);
    connect(btnProcessAndUpload, &QPushButton::clicked, this, &MainWindow::btnProcessAndUploadClick);
    layout->addSpacing(14);

    lblInfo = caption(QStringLiteral("Waiting..."), page, "lblInfo");
    lblInfo->setAlignment(Qt::AlignHCenter);
    progressBar = new QProgressBar(page);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    // The bar takes a percentage, so a count has to be converted before it is set: 30 of 120
    // articles is 25.
    progressBar->setRange(0, 100);
    lblInfo->hide();
    progressBar->hide();
    layout->addWidget(lblInfo);
    layout->addWidget(progressBar);
    layout->addStretch(1);
    return page;
}

// Tab goes through each page in reading order: left to right, then down; a two-column page is read
// column by column where its columns are separate groups. A control added to a page gets its place
// here.
void MainWindow::applyTabOrder()
{
    // One line per drawn row (or group); new controls go where they are drawn.
    // clang-format off
    static const std::initializer_list<const char*> Pages[] = {
        {"btnNew", "btnLoad", "btnSave", "btnSaveAs",
         "btnHelp", "btnVisitWebsite", "btnResources"},
        {"HTMLTemplate", "btnChooseHTMLTemplate", "ArticleTemplate", "btnChooseArticleTemplate",
         "ArticleDirectoryName", "MetaDescription",
         "ShellTreeView", "ShellListView", "btnAddToList", "FilesListBox", "btnRemoveFromList", "btnClearList"},
        {"chkPrefix", "Prefix", "radioDash", "radioUnderscore",
         "chkAutoIncrease", "FileExtension",
         "chkNoDescription", "TargetDirectory", "btnChooseTargetDirectory",
         "chkABold", "chkAItalic", "chkHItalic", "chkMakeURLs",
         "chkNoArticles", "chkIncludeDescription", "NrArticles", "StartIndex",
         "chkUseFRESH", "btnDefineFiles", "chkLinkToAD", "LinkToAD", "btnChooseLinkToAD", "chkUseADPN", "chkUseHD",
         "SiteAddress", "FeedEntries"},
        {"Protocol", "FTPHostname", "FTPPort", "FTPUsername", "FTPPassword", "PrivateKeyFile", "PrivateKeyPassphrase",
         "FTPDirectory", "FTPPassive", "FTPUseProxy",
         "UploadChangedOnly", "FTPEncryption", "FTPConnections", "chkEnableSchedule", "comboUploadFrequency", "btnInstallTimer", "btnTest", "btnCancelTest",
         "FTPProxyHostname", "FTPProxyPort", "FTPProxyUsername", "FTPProxyPassword", "FTPProxyType"},
        {"btnProcess", "btnProcessAndUpload", "btnUploadAgain", "btnStop"},
    };
    // clang-format on
    for (const auto& names : Pages) {
        // Starts anew for each page, so no link is made from the last control of one page to the
        // first of the next.
        QWidget* previous = nullptr;
        for (const char* name : names) {
            // findChild searches below the window, so the pages must already be placed in it when
            // this runs; otherwise no name is found and the order stays as created.
            auto* next = findChild<QWidget*>(QString::fromLatin1(name));
            if (!next) {
                // A missing control does not break the chain: previous keeps its value, so with A,
                // a missing B and C the link goes from A to C.
                continue;
            }
            if (previous) {
                // Puts next directly behind previous, so the pairs must be set from front to back.
                // The last line of the table gives btnProcess to btnProcessAndUpload, then on to
                // btnUploadAgain, then to btnStop. Hidden buttons are linked too; Tab passes over
                // them until they are shown.
                setTabOrder(previous, next);
            }
            previous = next;
        }
    }
}
