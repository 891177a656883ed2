// A model of the catalogue: its constructor writes its row into the model
// base, builds the data folder and brings up the five collaborators; its
// destructor deletes them.
#pragma once

#include <cstddef>

#include "model_catalogue.h"
#include "scanner_model.h"

class CCatalogueModel : public CScannerModel {
public:
    ~CCatalogueModel() override;

protected:
    // number: the row of kModelRows, 1 to kModelCount.
    explicit CCatalogueModel(int number);
};

// The row's product name in the given system language (null: the base default).
const wchar_t* ModelProductName(const ModelRow& row, unsigned short languageId);

// Builds the data folder of a row from the Windows directory, bounded by the
// folder's size: an empty string when the Windows directory is empty or the
// folder would not fit. create: make the levels of a scan-folder style
// folder one by one (existing levels are fine).
void BuildDataFolder(char* folder, size_t size, DataFolderStyle style, const char* windowsDirectory,
                     const char* folderName, int create);
