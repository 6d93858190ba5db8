/*
 * Keeps a table's index tags in step with its records and moves through the records in tag order.
 * OpenIndex or AddTags supplies index_, and BindTags then turns its tags into tags_, compiling the
 * key expressions that can be used. SelectTag picks the tag that Seek and SeekNext follow.
 * cursorSynced_ says whether the selected tag's cursor stands on current_; a new selection or a
 * changed key clears it, and SyncCursor finds the place again from the record's key and number.
 */
#include "support/AsciiCase.h"
#include "support/FileSys.h"
#include "support/dbase/Table.h"
#include "support/dbase/TablePaths.h"

namespace corvanta::dbase {

// The table's fields over another copy of a record (the record as stored, before changes).
class Table::BufferView : public RecordView {
 public:
  // Only references are kept, so the table and the record text must outlive the view.
  BufferView(const Table& table, const std::string& record) : table_(table), record_(record) {}
  const FieldDesc* FindField(std::string_view name) const override { return table_.FindField(name); }
  std::string_view Raw(const FieldDesc& field) const override {
    return std::string_view(record_).substr(static_cast<std::size_t>(field.offset),
                                            static_cast<std::size_t>(field.length));
  }

 private:
  const Table& table_;
  const std::string& record_;
};

bool Table::OpenIndex(std::string& error) {
  std::string why;
  index_ = CdxIndex::Open(env_, TablePaths::WithExtension(path_, ".cdx"), !readOnly_, &why);
  if (!index_) {
    error = "damaged index: " + why;
    return false;
  }
  BindTags("");
  return true;
}

// Must run after tags are added or replaced, as tags_ holds what FindTag returned before. A name
// that cannot be selected leaves no tag selected.
void Table::BindTags(const std::string& selected) {
  tags_.clear();
  tagsKept_ = true;
  selected_ = -1;
  cursorSynced_ = false;
  if (!index_) return;
  for (const std::string& name : index_->TagNames()) {
    TagState state;
    state.tag = index_->FindTag(name);
    if (!state.tag) continue;
    // Tags with a FOR filter or an expression beyond ours are kept in the file but can
    // be neither selected nor maintained.
    if (state.tag->ForExpression().empty()) {
      std::string why;
      auto expr = KeyExpr::Compile(state.tag->Expression(), *this, &why);
      // Keys of another length would not match the stored ones: a tag with 10-byte keys whose
      // expression now gives 12 stays unbound.
      if (expr && expr->Length() == state.tag->KeyLength()) {
        state.tag->SetKeyType(expr->Type());
        state.expr = std::move(expr);
      }
    }
    tagsKept_ = tagsKept_ && state.expr.has_value();
    tags_.push_back(std::move(state));
  }
  if (!selected.empty()) SelectTag(selected);
}

// The pending record is written under the old selection first. An unknown name, or a tag without a
// usable expression, returns false and keeps the tag selected before.
bool Table::SelectTag(std::string_view name) {
  if (!FlushRecord()) return false;
  cursorSynced_ = false;
  if (name.empty()) {
    selected_ = -1;
    return true;
  }
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    if (tags_[i].expr && EqualNoCase(tags_[i].tag->Name(), std::string(name))) {
      selected_ = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

std::string Table::SelectedTag() const {
  return selected_ < 0 ? std::string() : tags_[static_cast<std::size_t>(selected_)].tag->Name();
}

std::vector<std::string> Table::TagNames() const {
  return index_ ? index_->TagNames() : std::vector<std::string>();
}

// The pointer goes stale when BindTags or AddTags clears tags_.
Table::TagState* Table::Selected() { return selected_ < 0 ? nullptr : &tags_[static_cast<std::size_t>(selected_)]; }

// The tag must have an expression; an unbound one has none to evaluate.
std::string Table::KeyOf(const TagState& t, const RecordView& view) const { return t.expr->Evaluate(view); }

bool Table::UpdateKeys(bool isNew) {
  const BufferView before(*this, original_);
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    TagState& t = tags_[i];
    const std::string key = KeyOf(t, *this);
    if (!isNew) {
      const std::string old = KeyOf(t, before);
      if (old == key) continue;
      // A unique tag may not hold this record at all; only a failed write is a failure.
      if (!t.tag->Remove(old, current_) && (!index_->Healthy() || t.tag->Damaged())) return false;
    }
    if (!t.tag->Insert(key, current_)) return false;
    // Changing the tag may have moved its cursor off the record.
    if (static_cast<int>(i) == selected_) cursorSynced_ = false;
  }
  return true;
}

bool Table::AddTags(const std::vector<TagSpec>& specs, bool onlyMissing, std::string& error) {
  if (!CanWrite()) {
    error = "the table cannot be changed";
    return false;
  }
  if (!Flush()) {
    error = "cannot write the table";
    return false;
  }
  const std::string cdx = TablePaths::WithExtension(path_, ".cdx");
  if (!index_) {
    std::string why;
    index_ = CdxIndex::Create(env_, cdx, &why);
    if (!index_) {
      error = "cannot create the index " + cdx + ": " + why;
      return false;
    }
  }
  // Replacing a tag frees it: forget them all until they are bound again.
  const std::string selected = SelectedTag();
  tags_.clear();
  selected_ = -1;
  bool ok = true;
  for (const TagSpec& spec : specs) {
    if (onlyMissing && index_->FindTag(spec.name)) continue;
    std::string why;
    auto expr = KeyExpr::Compile(spec.expression, *this, &why);
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    if (expr) {
      entries.reserve(RecordCount());
      for (std::uint32_t rec = 1; rec <= RecordCount() && ok; ++rec) {
        // Loads into the buffer that the expression reads through *this, which is why current_ is
        // reset afterwards. Deleted records get entries too.
        ok = LoadRecord(rec);
        if (ok) entries.emplace_back(expr->Evaluate(*this), rec);
      }
    }
    if (!ok) why = "cannot read the records";
    // A failed compile stops at !expr, before expr is used, with its reason already in why.
    if (!ok || !expr || !index_->AddTag(spec.name, spec.expression, expr->Type(), expr->Length(), std::move(entries), &why)) {
      error = "tag " + spec.name + ": " + why;
      ok = false;
      break;
    }
  }
  current_ = 0;
  // Runs after a failure too, so that the tags in the index can be used again.
  BindTags(selected);
  if ((header_.tableFlags & kTableFlagCdx) == 0) {
    header_.tableFlags |= kTableFlagCdx;
    if (!WriteHeader()) {
      error = "cannot write the table header";
      return false;
    }
  }
  return ok;
}

bool Table::RebuildTags(std::string& error) {
  if (!index_) return true;
  std::vector<TagSpec> specs;
  // Copied out first, because AddTags clears tags_ before it reads the specs.
  for (const auto& t : tags_) specs.push_back(TagSpec{t.tag->Name(), t.tag->Expression()});
  return AddTags(specs, false, error);
}

bool Table::SyncCursor(TagState& t) {
  if (cursorSynced_ && t.tag->Positioned() && t.tag->CurrentRecNo() == current_) return true;
  cursorSynced_ = current_ != 0 && t.tag->PositionAt(KeyOf(t, *this), current_);
  return cursorSynced_;
}

// A tag that fails to give the next entry because it is damaged is an error, never the
// end of the table.
MoveResult Table::SkipInTag(TagState& t, std::int32_t count) {
  std::uint32_t rec = 0;
  std::int32_t steps = count;
  const auto damaged = [&] { return rec == 0 && t.tag->Damaged(); };
  if (current_ == 0) {
    if (count >= 0) return Land(0);
    // Position 0 counts as past the end, so reaching the last entry is the first step back: a
    // count of -3 takes Last and then two Prev.
    rec = t.tag->Last();
    ++steps;
  } else if (SyncCursor(t)) {
    rec = current_;
  } else {
    if (t.tag->Damaged()) return TagDamaged(t);
    // The record is not in the tag (a unique tag): the entry at its key's place is next.
    rec = t.tag->Seek(KeyOf(t, *this), nullptr);
    if (damaged()) return TagDamaged(t);
    // Going forward, the entry found is already the first step, so a count of 1 lands on it. Going
    // back, -1 still needs one Prev from it, unless the key's place is past the last entry, where
    // Last itself is that step.
    if (steps > 0) {
      --steps;
    } else if (rec == 0) {
      rec = t.tag->Last();
      ++steps;
    }
  }
  while (rec != 0 && steps > 0) {
    rec = t.tag->Next();
    --steps;
  }
  while (rec != 0 && steps < 0) {
    rec = t.tag->Prev();
    ++steps;
  }
  if (damaged()) return TagDamaged(t);
  if (rec == 0) {
    cursorSynced_ = false;
    if (count >= 0) return Land(0);
    // Stepping back past the first entry stays on it and reports Bof.
    rec = t.tag->First();
    if (damaged()) return TagDamaged(t);
    cursorSynced_ = rec != 0;
    Land(rec);
    return MoveResult::Bof;
  }
  cursorSynced_ = true;
  return Land(rec);
}

bool Table::KeyStartsWith(const TagState& t, std::string_view key) {
  if (current_ == 0) return false;
  const std::string own = KeyOf(t, *this);
  return own.size() >= key.size() && own.compare(0, key.size(), key) == 0;
}

MoveResult Table::Seek(std::string_view text) {
  TagState* t = Selected();
  if (!t || !FlushRecord()) return MoveResult::Error;
  const std::string key = t->expr->SeekKey(text);
  bool found = false;
  const std::uint32_t rec = t->tag->Seek(key, &found);
  if (rec == 0 && t->tag->Damaged()) return TagDamaged(*t);
  cursorSynced_ = rec != 0;
  const MoveResult r = Land(rec);
  if (r != MoveResult::Ok) return r;
  return found ? MoveResult::Ok : MoveResult::After;
}

MoveResult Table::SeekNext(std::string_view text) {
  TagState* t = Selected();
  if (!t || !FlushRecord()) return MoveResult::Error;
  const std::string key = t->expr->SeekKey(text);
  // Starts a new search unless the current record already matches. With keys SMITH, SMITH and
  // SMYTHE and the key SMITH, repeated calls from elsewhere give Ok, Ok and then After on SMYTHE.
  if (!KeyStartsWith(*t, key)) return Seek(text);
  const MoveResult r = SkipInTag(*t, 1);
  if (r != MoveResult::Ok) return r;
  return KeyStartsWith(*t, key) ? MoveResult::Ok : MoveResult::After;
}

}  // namespace corvanta::dbase
