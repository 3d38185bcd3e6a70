#include "platform/ui/treeview.h"

#include "platform/ui/twips.h"
#include "platform/ui/vbevents.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace ui {

namespace {
constexpr int kKeyRole = Qt::UserRole + 1;
}

QString TreeNode::Key() const { return item_ ? item_->data(0, kKeyRole).toString() : QString(); }
QString TreeNode::Text() const { return item_ ? item_->text(0) : QString(); }
int TreeNode::Children() const { return item_ ? item_->childCount() : 0; }
bool TreeNode::Expanded() const { return item_ && item_->isExpanded(); }
void TreeNode::setExpanded(bool on) const {
    if (item_) item_->setExpanded(on);
}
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
    viewport()->setMouseTracking(true);
}

void TreeView::mouseMoveEvent(QMouseEvent* e) {
    QTreeWidget::mouseMoveEvent(e);
    if (!onMouseMove) return;
    const QPoint at = viewport()->mapTo(this, e->position().toPoint());
    onMouseMove(vbButton(e->buttons()), vbShift(e->modifiers()), ui::toTwips(at.x()), ui::toTwips(at.y()));
}

TreeNode TreeView::addNode(const QString& relativeKey, int relationship, const QString& key, const QString& text) {
    if (byKey_.contains(key)) throw TreeError(TreeError::KeyNotUnique, key);
    QTreeWidgetItem* relative = nullptr;
    if (!relativeKey.isEmpty()) {
        relative = byKey_.value(relativeKey);
        if (!relative) throw TreeError(TreeError::RelativeMissing, relativeKey);
    }
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kKeyRole, key);
    if (!relative) {
        addTopLevelItem(item);
    } else if (relationship == tvwChild) {
        relative->addChild(item);
    } else {
        QTreeWidgetItem* parent = relative->parent();
        const int at = parent ? parent->indexOfChild(relative) : indexOfTopLevelItem(relative);
        const int count = parent ? parent->childCount() : topLevelItemCount();
        const int pos = relationship == tvwFirst ? 0 : relationship == tvwLast ? count
                        : relationship == tvwPrevious ? at : at + 1;
        if (parent) parent->insertChild(pos, item);
        else insertTopLevelItem(pos, item);
    }
    byKey_.insert(key, item);
    order_.push_back(item);
    return TreeNode(item);
}

TreeNode TreeView::node(const QString& key) const { return TreeNode(byKey_.value(key)); }

void TreeView::clearNodes() {
    byKey_.clear();
    order_.clear();
    clear();
}

void TreeView::setAllExpanded(bool on) {
    if (on) expandAll();
    else collapseAll();
}

void TreeView::setSelectedItem(const TreeNode& n) { setCurrentItem(n.item()); }

} // namespace ui
