// The selection of a data-set controller. In grid mode the rows stand for a
// window of the data set that moves with every scroll, so the selection is
// kept as data-set bookmarks, in the data set's order (CompareBookmarks);
// the inherited items follow the bookmarks by count only, so the base
// selection's count and change notifications keep working. Outside grid
// mode it is the base selection.
#pragma once

#include "platform/db/DB.h"
#include "ui/data/cxDataSelection.h"

#include <functional>
#include <vector>

class TcxDBDataController;

class TcxDBDataSelection : public TcxDataSelection {
    K_CLASS(TcxDBDataSelection, TcxDataSelection)
public:
    explicit TcxDBDataSelection(TcxDBDataController* ADataController);

    void ClearAnchor() override;
    void InternalAdd(Integer Index, Integer RowIndex, Integer Level, Integer RecordIndex) override;
    void InternalClear() override;
    void InternalDelete(Integer Index) override;
    bool FindByRowIndex(Integer RowIndex, Integer& Index) const override;

    // Empty outside grid mode.
    TBookmarkStr GetRowBookmark(Integer RowIndex) const;
    // Binary search: true with the position on equality, else false with the
    // position where the bookmark would go.
    bool FindBookmark(const TBookmarkStr& ABookmark, Integer& AIndex) const;
    // Every record of the data set, in its order; the data set stays where
    // it was.
    void SelectAll();
    // From the anchor to the bookmark. Extending or shrinking the selected
    // range by one record changes one bookmark without walking the range.
    void SelectFromAnchor(const TBookmarkStr& ABookmark, bool AKeepSelection);
    // Drops empty and no longer valid bookmarks; whether any went.
    bool RemoveInvalidBookmarks();

    Integer GetBookmarkCount() const { return static_cast<Integer>(FBookmarks.size()); }
    const TBookmarkStr& GetBookmark(Integer Index) const {
        return FBookmarks.at(static_cast<std::size_t>(Index));
    }
    const TBookmarkStr& GetAnchorBookmark() const { return FAnchorBookmark; }
    void SetAnchorBookmark(const TBookmarkStr& Value) { FAnchorBookmark = Value; }
    // The selection changed as a whole: its change notification.
    void NotifyChanged() { Changed(); }

private:
    TcxDBDataController* GetDBDataController() const;
    bool IsGridMode() const;
    Integer CompareBookmarks(const TBookmarkStr& A, const TBookmarkStr& B) const;
    // The inherited items take the bookmark count.
    void SyncCount();
    // Runs a walk of the data set between the provider's locks, from and
    // back to the saved position; a failed walk leaves no selection.
    void Walk(const std::function<void()>& AWalk);
    void SelectFromAnchorQuickly(const TBookmarkStr& AFrom, const TBookmarkStr& ATo, bool AForward,
                                 bool& ADone);
    void SelectRange(const TBookmarkStr& AFrom, const TBookmarkStr& ATo);

    TBookmarkStr FAnchorBookmark;
    // Ascending in the data set's order.
    std::vector<TBookmarkStr> FBookmarks;
    bool FSyncing = false;
};
