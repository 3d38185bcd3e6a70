#pragma once
// A tree of keyed nodes on QTreeWidget, addressed as the system's windows address their
// trees: nodes are added under a relative by key, found by key, and a repeated key or a
// missing relative is refused with an error the caller can catch.

#include <QHash>
#include <QString>
#include <QTreeWidget>
#include <functional>
#include <stdexcept>

namespace ui {

// The relationship of a new node to its relative.
enum TreeRelationship { tvwFirst = 0, tvwLast = 1, tvwNext = 2, tvwPrevious = 3, tvwChild = 4 };

// Why an addition was refused.
class TreeError : public std::runtime_error {
public:
    enum Kind { KeyNotUnique, RelativeMissing };
    TreeError(Kind kind, const QString& key)
        : std::runtime_error(kind == KeyNotUnique ? "key not unique" : "relative not found"), kind_(kind), key_(key) {}
    Kind kind() const { return kind_; }
    const QString& key() const { return key_; }
private:
    Kind kind_;
    QString key_;
};

class TreeView;

// A handle on one node; null when no node is meant.
class TreeNode {
public:
    TreeNode() = default;
    explicit TreeNode(QTreeWidgetItem* item) : item_(item) {}
    bool isNull() const { return item_ == nullptr; }
    QString Key() const;
    QString Text() const;
    int Children() const;
    bool Expanded() const;
    void setExpanded(bool on) const;
    TreeNode Parent() const;
    QTreeWidgetItem* item() const { return item_; }
private:
    QTreeWidgetItem* item_ = nullptr;
};

class TreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TreeView(QWidget* parent = nullptr);

    // The node collection. Add with an empty relative puts the node at the root; with a
    // relative, `relationship` places it (tvwChild under it, tvwNext/tvwPrevious beside it,
    // tvwFirst/tvwLast among its siblings). Throws TreeError for a repeated key or a relative
    // that is not there; the tree is unchanged then.
    TreeNode addNode(const QString& relativeKey, int relationship, const QString& key, const QString& text);
    // A child of the node `parentKey` whose item is made only when its parent is first
    // expanded or a node of that parent is asked for (node, setSelectedItem, allNodes, an
    // expand of every node): a tree of a hundred thousand vouchers costs their keys and texts
    // until a month is opened. Its parent shows it can be expanded; the same refusals as Add.
    void addChildLater(const QString& parentKey, const QString& key, const QString& text);
    TreeNode node(const QString& key) const;                // null when missing
    int nodeCount() const { return int(byKey_.size() + pendingParent_.size()); }
    void clearNodes();
    // Every node, in collection order (the order they were added).
    const std::vector<QTreeWidgetItem*>& allNodes() const;
    void setAllExpanded(bool on);

    TreeNode SelectedItem() const { return TreeNode(currentItem()); }
    void setSelectedItem(const TreeNode& n);

    // Events. MouseMove gets VB's buttons and shift and the position in twips from the
    // tree's top-left corner, with or without a button held.
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void(int button, int shift, double x, double y)> onMouseMove;

protected:
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    // The children added later of `parent` get their items, in the order they were added.
    void makeChildren(QTreeWidgetItem* parent) const;
    void makeAllChildren() const;

    // made when asked for: what looks at the tree sees every node, so the maps change under
    // a const look
    mutable QHash<QString, QTreeWidgetItem*> byKey_;
    mutable std::vector<QTreeWidgetItem*> order_;   // null where a child is still to be made
    struct Later {
        QString key, text;
        std::size_t order;
    };
    mutable QHash<QTreeWidgetItem*, std::vector<Later>> later_;     // by parent
    mutable QHash<QString, QTreeWidgetItem*> pendingParent_;        // by key
};

} // namespace ui
