// ResultListModel: the rows of the result list, three GBK cells per row
// ("名称", "大小" and the magnet link). Cells are kept as the GBK bytes they
// were given and turned into Qt strings only when the view draws or a
// screen reader asks, so filling tens of thousands of rows costs no
// conversion. Rows and columns count from 0.
//
// A search appends rows one at a time; the views learn of a run of
// appended rows in one insert notification, once control is back in the
// event loop or as soon as anything asks the model through Qt (rowCount(),
// index()), so a view never sees fewer rows than Rows() when it asks. All
// cells share a few large blocks that never move, so tens of thousands of
// rows cost a few allocations, not one per cell, and no copying as the
// list grows.
//
// Example:
//   ResultListModel m;
//   int r = m.AppendRow();        // 0
//   m.SetCell(r, 1, "1.2 GB");
//   m.Cell(r, 1);                 // "1.2 GB"
//   m.Cell(5, 1);                 // ""
#ifndef ZARVO_APP_RESULT_LIST_MODEL_H_
#define ZARVO_APP_RESULT_LIST_MODEL_H_

#include <QAbstractTableModel>
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_value.h"

namespace zarvo {

// The list's columns: the name, the size and the magnet link.
inline constexpr int kNameColumn = 0;
inline constexpr int kSizeColumn = 1;
inline constexpr int kLinkColumn = 2;

class ResultListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kColumns = 3;

  explicit ResultListModel(QObject* parent = nullptr);

  // Removes every row.
  void Clear();

  // Adds a row of empty cells after the last one; returns its index.
  int AppendRow();

  // Sets cell (row, column); a cell that does not exist is ignored.
  void SetCell(int row, int column, const Text& text);

  // Cell (row, column) whole; the empty text for a cell that does not exist.
  Text Cell(int row, int column) const;

  int Rows() const { return static_cast<int>(rows_.size()); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  // Tells the views of the rows appended since they last heard, in one
  // notification; nothing when there are none.
  void AnnounceRows();

  // Where a cell's bytes lie: in one of blocks_, or nowhere for a cell
  // never set.
  struct CellSpan {
    const char* at = nullptr;
    size_t size = 0;
  };

  bool HasCell(int row, int column) const;
  std::string_view CellBytes(int row, int column) const;
  // A place for `size` more bytes of cells, in the last block or a new one.
  char* CellRoom(size_t size);

  std::vector<std::array<CellSpan, kColumns>> rows_;
  // Every cell's bytes, one after another, in blocks that never move once
  // made: a growing list copies none of the bytes it already holds, and
  // touches no more memory than its cells take.
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* blockFree_ = nullptr;  // the unused end of the last block
  size_t blockLeft_ = 0;
  int announcedRows_ = 0;  // rows the views know of
  bool announcing_ = false;
  bool announcementQueued_ = false;
};

}  // namespace zarvo

#endif  // ZARVO_APP_RESULT_LIST_MODEL_H_
