// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "module/installation_texts_object.h"

#include "module/class_factory.h"
#include "module/module_object.h"
#include "src/shared/exception_info.h"
#include "src/smsmail/smsmail.h"
#include "platform/db/file_database_engine.h"
#include "platform/hmi/project_texts.h"
#include "tavro/com_object.h"
#include "tavro/installation_texts.h"

#include <QDir>
#include <QFileInfo>

#include <new>

namespace tavro::module {

namespace {

// Serves an installation's project texts over COM to a host's site, apart from the controls. Open
// comes first: it checks the folder, remembers the project file and language, and makes the text
// file object. GetLanguage then wraps that object for lookups by key in one language, while
// CreateProjectTexts makes a service that opens a project by the panel's path. The objects handed
// out hold shared pointers to what Open made, so a later Open replaces it here without changing
// theirs.
const QString source = QStringLiteral("Tavro.ProjectTexts");

// The project text service of one use: the control opens the project by the panel's path.
class ProjectTextsObject final : public ComObject<Implements<ITavroProjectTexts, IID_ITavroProjectTexts>>,
                                 private ModuleObject {
public:
    explicit ProjectTextsObject(std::unique_ptr<ProjectTexts> texts) : texts_(std::move(texts)) {}
    HRESULT OpenProject(BSTR projectFile, EXCEPINFO* failure) noexcept override
    {
        // The method is noexcept, so an exception that got past guarded would end the process.
        return guarded(failure, [&] { texts_->openProject(fromBstr(projectFile)); });
    }
    HRESULT FollowUp(EXCEPINFO* failure) noexcept override
    {
        return guarded(failure, [&] { texts_->followUp(); });
    }
    HRESULT TextByKey(LONG language, BSTR key, LONG option, BSTR* text, EXCEPINFO* failure) noexcept override
    {
        // Checked before guarded runs, because the lambda writes through the pointer; the text is
        // then cleared so that a failure leaves null.
        if (!text)
            return E_POINTER;
        *text = nullptr;
        return guarded(failure, [&] { *text = toBstr(texts_->textByKey(language, fromBstr(key), option)); });
    }
    HRESULT CloseProject(EXCEPINFO* failure) noexcept override
    {
        return guarded(failure, [&] { texts_->closeProject(); });
    }

private:
    std::unique_ptr<ProjectTexts> texts_;
};

// A fixed view of one text file and one language, taken when GetLanguage was called.
class LanguageObject final : public ComObject<Implements<ITavroLanguage, IID_ITavroLanguage>>, private ModuleObject {
public:
    LanguageObject(std::shared_ptr<const hmi::ProjectTextFile> texts, std::int32_t language)
        : texts_(std::move(texts)), language_(language)
    {
    }
    HRESULT CurrentLanguage(LONG* language) noexcept override
    {
        if (!language)
            return E_POINTER;
        *language = language_;
        return S_OK;
    }
    HRESULT TextForKey(BSTR key, BSTR* text) noexcept override
    {
        if (!text)
            return E_POINTER;
        *text = nullptr;
        try {
            // No file, as before a successful Open, is treated like a key without a text: S_FALSE
            // and a null text.
            const auto found = texts_ ? texts_->text(language_, fromBstr(key)) : std::nullopt;
            if (!found)
                return S_FALSE;
            *text = toBstr(*found);
            return *text ? S_OK : E_OUTOFMEMORY;
        } catch (const std::exception&) {
            return E_FAIL;
        }
    }

private:
    std::shared_ptr<const hmi::ProjectTextFile> texts_;
    std::int32_t language_;
};

class InstallationTextsObject final
    : public ComObject<Implements<ITavroInstallationTexts, IID_ITavroInstallationTexts>>,
      private ModuleObject {
public:
    HRESULT Open(BSTR installation, BSTR projectFile, LONG language, EXCEPINFO* failure) noexcept override
    {
        language_ = language;
        return guarded(failure, [&] {
            const QFileInfo folder(fromBstr(installation));
            if (!folder.isDir())
                throw Failure(PathNotFound, QStringLiteral("installation folder not found: %1").arg(folder.filePath()),
                              source);
            // Stored as an absolute path, so that a later change of the working directory does not
            // move the installation.
            installation_ = std::make_shared<hmi::Installation>(folder.absoluteFilePath());
            projectFile_ = fromBstr(projectFile);
            file_ = std::make_shared<hmi::ProjectTextFile>(
                engine_, locate(*installation_, projectFile_, SMSMail::projectFile()));
        });
    }
    HRESULT GetLanguage(ITavroLanguage** language) noexcept override
    {
        if (!language)
            return E_POINTER;
        *language = new (std::nothrow) LanguageObject(file_, language_);
        return *language ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT CreateProjectTexts(ITavroProjectTexts** texts) noexcept override
    {
        if (!texts)
            return E_POINTER;
        *texts = nullptr;
        // The installation is null until an Open has found its folder, and the service cannot
        // locate files without it.
        if (!installation_)
            return E_UNEXPECTED;
        try {
            // The lambda keeps its own share of the installation and its own copy of the path, so
            // a later Open does not redirect a service already made.
            auto service = std::make_unique<hmi::DatabaseProjectTexts>(
                engine_, [installation = installation_, projectFile = projectFile_](const QString& panelPath) {
                    return locate(*installation, projectFile, panelPath);
                });
            *texts = new ProjectTextsObject(std::move(service));
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

private:
    // The file of the panel's project path: in the installation, or the one given to Open.
    static QString locate(const hmi::Installation& installation, const QString& projectFile, const QString& panelPath)
    {
        // A given file wins whatever the panel path is: with "texts.mdb" each panel path yields
        // "texts.mdb", and only an empty projectFile leads to a search in the installation.
        return projectFile.isEmpty() ? hmi::projectFileInInstallation(installation, panelPath) : projectFile;
    }

    db::FileDatabaseEngine engine_;
    std::shared_ptr<hmi::Installation> installation_;
    QString projectFile_;
    std::shared_ptr<const hmi::ProjectTextFile> file_;
    std::int32_t language_ = 1033;
};

}  // namespace

HRESULT createInstallationTextsFactory(REFIID riid, void** object) noexcept
{
    return createClassFactory(
        [](REFIID wanted, void** made) noexcept {
            // A failed allocation arrives in answer as null and becomes E_OUTOFMEMORY.
            return answer(new (std::nothrow) InstallationTextsObject, wanted, made);
        },
        riid, object);
}

}  // namespace tavro::module
