// The file an export writes. It is built under a temporary name in the
// chosen file's folder and moved over the chosen file only once it is whole
// and synced, so the chosen name holds either what it held before or the
// whole export, never a part of one, whatever fails in between (a full
// disk, a write error, the program ending). Only a regular file, or a name
// not taken yet, can be chosen: a named pipe, a device or a folder is
// refused before anything is opened, so an export never waits on a reader.
#pragma once

#include <string>

#include "base/result.h"

namespace tamolu::commands {

class ExportFile {
 public:
  // Checks `target` and creates the temporary file beside it. A symbolic
  // link to a regular file is followed: the file it leads to is replaced,
  // the link stays.
  static Result<ExportFile> create(const std::string& target);

  ExportFile(ExportFile&& other) noexcept;
  ExportFile& operator=(ExportFile&&) = delete;
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;
  // Removes the temporary file unless commit has moved it into place.
  ~ExportFile();

  // The temporary file, for a writer that opens it by name (SQLite).
  const std::string& temporary_path() const { return temporary_; }

  // Writes all of `contents` at the end of the temporary file.
  Status write_all(const std::string& contents);

  // Syncs the temporary file, gives it the replaced file's permission bits
  // and moves it over the target.
  Status commit();
  // As commit, for a database: the target's leftover journal files go
  // first, since they belong to the replaced content and SQLite would
  // otherwise play them back into the new one.
  Status commit_database();

 private:
  ExportFile(std::string final_path, std::string temporary, int fd, int replaced_mode);
  void discard();
  Status move_into_place(bool database);

  std::string final_;      // the file that ends up holding the export
  std::string temporary_;  // beside it, until commit
  int fd_ = -1;
  int replaced_mode_ = -1;  // the permission bits of the file replaced, or -1
};

}  // namespace tamolu::commands
