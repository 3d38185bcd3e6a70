/*
 * Keeps a tree whose nodes are found by key and whose items can be made late. A key sits in
 * pendingParent_ while addChildLater holds only its text, and in byKey_ once its item exists.
 * makeChildren moves the whole waiting batch of a parent across, on expansion, on a lookup, or
 * before addNode places something among those children. order_ has one slot per addition, null
 * while the item is waiting, so collection order does not depend on when items are made.
 */
#include "platform/ui/treeview.h"

#include "platform/ui/twips.h"
#include "platform/ui/vbevents.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace ui {

namespace {
// The key is stored on the item itself, so a TreeNode needs no way back to its tree.
constexpr int kKeyRole = Qt::UserRole + 1;
}

QString TreeNode::Key() const { return item_ ? item_->data(0, kKeyRole).toString() : QString(); }
QString TreeNode::Text() const { return item_ ? item_->text(0) : QString(); }
int TreeNode::Children() const { return item_ ? item_->childCount() : 0; }
bool TreeNode::Expanded() const { return item_ && item_->isExpanded(); }
void TreeNode::setExpanded(bool on) const {
    if (item_) item_->setExpanded(on);
}
// A top-level item has no parent item, so its Parent() is a null handle.
TreeNode TreeNode::Parent() const { return TreeNode(item_ ? item_->parent() : nullptr); }

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    setHeaderHidden(true);
    setUniformRowHeights(true);   // keeps a tree of 100,000 nodes quick to lay out
    setExpandsOnDoubleClick(false);
    connect(this, &QTreeWidget::itemClicked, this, [this] {
        if (onClick) onClick();
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (onDblClick) onDblClick();
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { makeChildren(item); });
    viewport()->setMouseTracking(true);
}

void TreeView::mouseMoveEvent(QMouseEvent* e) {
    QTreeWidget::mouseMoveEvent(e);
    if (!onMouseMove) return;
    // The event counts from the viewport's corner; mapTo adds the viewport's offset within the
    // tree.
    const QPoint at = viewport()->mapTo(this, e->position().toPoint());
    onMouseMove(vbButton(e->buttons()), vbShift(e->modifiers()), ui::toTwips(at.x()), ui::toTwips(at.y()));
}

TreeNode TreeView::addNode(const QString& relativeKey, int relationship, const QString& key, const QString& text) {
    if (byKey_.contains(key) || pendingParent_.contains(key)) throw TreeError(TreeError::KeyNotUnique, key);
    QTreeWidgetItem* relative = nullptr;
    if (!relativeKey.isEmpty()) {
        // node() also makes the item of a relative that is still waiting, so a late child can
        // serve as one.
        relative = node(relativeKey).item();
        if (!relative) throw TreeError(TreeError::RelativeMissing, relativeKey);
        // the new node takes its place after the children added before it
        makeChildren(relationship == tvwChild ? relative : relative->parent());
    }
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kKeyRole, key);
    // Without a relative the relationship is ignored and the node goes last at the root.
    if (!relative) {
        addTopLevelItem(item);
    } else if (relationship == tvwChild) {
        relative->addChild(item);
    } else {
        QTreeWidgetItem* parent = relative->parent();
        const int at = parent ? parent->indexOfChild(relative) : indexOfTopLevelItem(relative);
        const int count = parent ? parent->childCount() : topLevelItemCount();
        // With siblings A, B, C and B as the relative (at 1, count 3), tvwFirst gives 0,
        // tvwPrevious 1, tvwNext 2 and tvwLast 3. A value outside the enum acts as tvwNext.
        const int pos = relationship == tvwFirst ? 0 : relationship == tvwLast ? count
                        : relationship == tvwPrevious ? at : at + 1;
        if (parent) parent->insertChild(pos, item);
        else insertTopLevelItem(pos, item);
    }
    byKey_.insert(key, item);
    order_.push_back(item);
    return TreeNode(item);
}

void TreeView::addChildLater(const QString& parentKey, const QString& key, const QString& text) {
    if (byKey_.contains(key) || pendingParent_.contains(key)) throw TreeError(TreeError::KeyNotUnique, key);
    QTreeWidgetItem* parent = node(parentKey).item();
    if (!parent) throw TreeError(TreeError::RelativeMissing, parentKey);
    std::vector<Later>& children = later_[parent];
    // An item without children shows no expand mark, so the first waiting child forces one.
    if (children.empty()) parent->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    // The slot number is the size before the push below: after 7 additions this child records 7,
    // and makeChildren fills order_[7].
    children.push_back({key, text, order_.size()});
    order_.push_back(nullptr);
    pendingParent_.insert(key, parent);
}

void TreeView::makeChildren(QTreeWidgetItem* parent) const {
    if (!parent || later_.isEmpty()) return;
    const auto it = later_.find(parent);
    if (it == later_.end()) return;
    // The batch leaves later_ before any item is made, so a nested call for the same parent finds
    // nothing left to do.
    const std::vector<Later> children = std::move(*it);
    later_.erase(it);
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(children.size()));
    for (const Later& c : children) {
        auto* item = new QTreeWidgetItem(QStringList{c.text});
        item->setData(0, kKeyRole, c.key);
        items.push_back(item);
        byKey_.insert(c.key, item);
        order_[c.order] = item;
        pendingParent_.remove(c.key);
    }
    parent->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // One call inserts the whole batch, so the view is not notified child by child.
    parent->addChildren(items);
}

void TreeView::makeAllChildren() const {
    while (!later_.isEmpty()) makeChildren(later_.begin().key());
}

// Asking for one waiting child makes its waiting siblings too. An unknown key gives a null handle.
TreeNode TreeView::node(const QString& key) const {
    if (!pendingParent_.isEmpty())
        if (QTreeWidgetItem* parent = pendingParent_.value(key)) makeChildren(parent);
    return TreeNode(byKey_.value(key));
}

// The reference is to the live vector: a later addChildLater puts null slots into it again.
const std::vector<QTreeWidgetItem*>& TreeView::allNodes() const {
    makeAllChildren();
    return order_;
}

// The maps are emptied first, so that nothing running during clear() finds a deleted item through
// them. TreeNode handles kept by callers do not survive this call.
void TreeView::clearNodes() {
    byKey_.clear();
    order_.clear();
    later_.clear();
    pendingParent_.clear();
    clear();
}

void TreeView::setAllExpanded(bool on) {
    if (on) {
        makeAllChildren();
        expandAll();
    } else {
        collapseAll();
    }
}

void TreeView::setSelectedItem(const TreeNode& n) { setCurrentItem(n.item()); }

} // namespace ui
