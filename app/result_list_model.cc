#include "app/result_list_model.h"

#include <cstring>
#include <memory>

#include "app/qt_text.h"

namespace zarvo {
namespace {

// Column titles; the "&" is an ordinary character here, not a mnemonic.
const char* const kColumnTitles[ResultListModel::kColumns] = {
    "名称", "大小", "磁性链接(迅雷下载&双击打开)"};

// Cells' bytes are kept in blocks of this size; a cell longer than an
// eighth of it gets a block of its own, so a block's unused end stays small.
constexpr size_t kCellBlockBytes = 64 * 1024;
constexpr size_t kOwnBlockFrom = kCellBlockBytes / 8;

}  // namespace

ResultListModel::ResultListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ResultListModel::Clear() {
  if (rows_.empty()) return;
  beginResetModel();
  // Handed back, not kept: an idle window holds no memory of past results.
  std::vector<std::array<CellSpan, kColumns>>().swap(rows_);
  std::vector<std::unique_ptr<char[]>>().swap(blocks_);
  blockFree_ = nullptr;
  blockLeft_ = 0;
  announcedRows_ = 0;
  endResetModel();
}

int ResultListModel::AppendRow() {
  const int row = Rows();
  rows_.emplace_back();
  if (!announcementQueued_) {
    announcementQueued_ = true;
    QMetaObject::invokeMethod(this, &ResultListModel::AnnounceRows, Qt::QueuedConnection);
  }
  return row;
}

void ResultListModel::AnnounceRows() {
  announcementQueued_ = false;
  if (announcing_ || announcedRows_ >= Rows()) return;
  // The views ask rowCount() while they hear of the rows; it must not
  // announce them a second time.
  announcing_ = true;
  beginInsertRows(QModelIndex(), announcedRows_, Rows() - 1);
  announcedRows_ = Rows();
  endInsertRows();
  announcing_ = false;
}

void ResultListModel::SetCell(int row, int column, const Text& text) {
  if (!HasCell(row, column)) return;
  const std::string_view bytes = text.view();
  char* at = CellRoom(bytes.size());
  if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
  rows_[row][column] = {at, bytes.size()};
  // A row the views have not heard of yet reaches them with its cells.
  if (row >= announcedRows_) return;
  QModelIndex changed = index(row, column);
  emit dataChanged(changed, changed, {Qt::DisplayRole});
}

Text ResultListModel::Cell(int row, int column) const {
  if (!HasCell(row, column)) return Text();
  return Text(CellBytes(row, column));
}

std::string_view ResultListModel::CellBytes(int row, int column) const {
  const CellSpan& cell = rows_[row][column];
  return cell.at == nullptr ? std::string_view() : std::string_view(cell.at, cell.size);
}

char* ResultListModel::CellRoom(size_t size) {
  if (size == 0) return nullptr;
  if (size >= kOwnBlockFrom) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    return blocks_.back().get();
  }
  if (size > blockLeft_) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kCellBlockBytes));
    blockFree_ = blocks_.back().get();
    blockLeft_ = kCellBlockBytes;
  }
  char* at = blockFree_;
  blockFree_ += size;
  blockLeft_ -= size;
  return at;
}

bool ResultListModel::HasCell(int row, int column) const {
  return row >= 0 && row < Rows() && column >= 0 && column < kColumns;
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // Asked through Qt, the model first tells of the rows it holds back.
  if (!announcing_ && announcedRows_ < Rows()) const_cast<ResultListModel*>(this)->AnnounceRows();
  return announcedRows_;
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= announcedRows_ || !HasCell(index.row(), index.column())) return {};
  if (role == Qt::DisplayRole) return ToQString(Cell(index.row(), index.column()));
  return {};
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) return {};
  if (role == Qt::DisplayRole) return QString::fromUtf8(kColumnTitles[section]);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

}  // namespace zarvo
