// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tests/support/fake_services.h"

namespace tavro::testing {

// Implements the services a module needs on top of the plain fields of one FakeEnvironment, which
// a test fills beforehand and inspects afterwards. Every nested class holds a reference to that
// environment, and all but Sink pass their calls through its CallLog first, where an injected
// failure may be thrown. Six fakes are built once by the constructor, while services() also hands
// out factories that make the others on demand. The environment must therefore outlive everything
// obtained through services().
class FakeEnvironment::Variables : public VariableService {
public:
    explicit Variables(FakeEnvironment& e) : e_(e) {}
    Value read(const QString& name) override
    {
        e_.log.call(QStringLiteral("variables.read"), QStringLiteral("variables.read(%1)").arg(name));
        // Names are matched in lower case, so a value written as "Speed" is found as "SPEED". A
        // test that fills the map directly has to use lower-case keys.
        const auto it = e_.variables.constFind(name.toLower());
        if (it == e_.variables.constEnd())
            throw Failure(ItemNotFound, QStringLiteral("unknown process variable: %1").arg(name),
                          QStringLiteral("Test"));
        return *it;
    }
    void write(const QString& name, const Value& value) override
    {
        // Logged before the change, so an injected failure leaves the old value in place and
        // afterWrite uncalled.
        e_.log.call(QStringLiteral("variables.write"),
                    QStringLiteral("variables.write(%1)=%2").arg(name, value.describe()));
        e_.variables.insert(name.toLower(), value);
        // Runs once the value is stored, so a hook that looks at the variables sees the new one.
        // It gets the name as the caller wrote it.
        if (e_.afterWrite)
            e_.afterWrite(name, value);
    }

private:
    FakeEnvironment& e_;
};

class FakeEnvironment::Application : public ApplicationService {
public:
    explicit Application(FakeEnvironment& e) : e_(e) {}
    QString path(const QString& relativeName) override
    {
        e_.log.call(QStringLiteral("application.path"), QStringLiteral("application.path(%1)").arg(relativeName));
        // A resolver set by the test replaces the default rule, under which "pics\a.bmp" with the
        // root "/r" becomes "/r/pics/a.bmp".
        if (e_.resolve)
            return e_.resolve(relativeName);
        QString n = relativeName;
        n.replace(u'\\', u'/');
        return e_.root + u'/' + n;
    }
    void keyOperation(std::int32_t code) override
    {
        e_.log.call(QStringLiteral("application.keyOperation"),
                    QStringLiteral("application.keyOperation(%1)").arg(code));
        e_.keyOperations.push_back(code);
    }

private:
    FakeEnvironment& e_;
};

class FakeEnvironment::Sink : public ErrorSink {
public:
    explicit Sink(FakeEnvironment& e) : e_(e) {}
    void ErrMessage(double& number, QString& description, QString& source, QString& procedure, bool firstCall) override
    {
        // A refused report is thrown before it is stored, so it does not show up in reports. This
        // class leaves the call log alone, so failOn() cannot reach it and sinkFails is the switch
        // instead.
        if (e_.sinkFails)
            throw Failure(5, QStringLiteral("sink refuses"), QStringLiteral("Test"));
        e_.reports.push_back({number, description, source, procedure, firstCall});
    }
    void CloseMe() override { ++e_.closeMeCalls; }

private:
    FakeEnvironment& e_;
};

class FakeEnvironment::Messages : public MessageBoxService {
public:
    explicit Messages(FakeEnvironment& e) : e_(e) {}
    void show(const QString& text) override
    {
        // When a failure is injected here, the text is in the call log but not among the messages.
        e_.log.call(QStringLiteral("messages.show"), QStringLiteral("message(%1)").arg(text));
        e_.messages << text;
    }

private:
    FakeEnvironment& e_;
};

class FakeEnvironment::Pictures : public PictureLoader {
public:
    explicit Pictures(FakeEnvironment& e) : e_(e) {}
    Picture load(const QString& fullPath, const QString&) override
    {
        e_.log.call(QStringLiteral("pictures.load"), QStringLiteral("pictures.load(%1)").arg(fullPath));
        // The path must match exactly, case included, unlike the names of variables.
        const auto it = e_.pictures.constFind(fullPath);
        if (it == e_.pictures.constEnd())
            throw Failure(InvalidPicture, QStringLiteral("Invalid picture: %1").arg(fullPath), QStringLiteral("Test"));
        return Picture{fullPath, *it};
    }

private:
    FakeEnvironment& e_;
};

class FakeEnvironment::Files : public FileQuery {
public:
    explicit Files(FakeEnvironment& e) : e_(e) {}
    bool isNormalFile(const QString& fullPath) override
    {
        e_.log.call(QStringLiteral("files.isNormalFile"), QStringLiteral("files.isNormalFile(%1)").arg(fullPath));
        // Answers from the test's own set, so the disk is not consulted.
        return e_.normalFiles.contains(fullPath);
    }

private:
    FakeEnvironment& e_;
};

class FakeEnvironment::Module_ : public ModuleFile {
public:
    explicit Module_(FakeEnvironment& e) : e_(e) {}
    QString fileName() override
    {
        e_.log.call(QStringLiteral("moduleFile.fileName"), QStringLiteral("moduleFile.fileName"));
        return e_.moduleFileName;
    }

private:
    FakeEnvironment& e_;
};

class FakeEnvironment::Profiles : public ProfileReader {
public:
    explicit Profiles(FakeEnvironment& e) : e_(e) {}
    int read(const QString& section, const QString& key, const QString&, QString& out, int bufferSize,
             const QString& path, const QString&) override
    {
        e_.log.call(QStringLiteral("profiles.read"), QStringLiteral("profiles.read(%1,%2,%3)").arg(path, section, key));
        // The lookup key is "path|section|key" in lower case. The value is cut to one character
        // less than the buffer, as if leaving room for a terminator: "abcdef" with a size of 5
        // gives "abcd" and returns 4. An entry that is not there gives an empty text and 0.
        out = e_.profileValues.value((path + u'|' + section + u'|' + key).toLower()).left(bufferSize - 1);
        return static_cast<int>(out.size());
    }

private:
    FakeEnvironment& e_;
};

class FakeEnvironment::Screen : public ScreenMetrics {
public:
    explicit Screen(FakeEnvironment& e) : e_(e) {}
    float twipsPerPixelX() override
    {
        // Both axes count as one operation, so asking for X and then Y makes calls 1 and 2 for
        // failOn(); only the logged lines differ.
        e_.log.call(QStringLiteral("screen.twipsPerPixel"), QStringLiteral("screen.twipsPerPixelX"));
        return e_.twipsPerPixel;
    }
    float twipsPerPixelY() override
    {
        e_.log.call(QStringLiteral("screen.twipsPerPixel"), QStringLiteral("screen.twipsPerPixelY"));
        return e_.twipsPerPixel;
    }
    float screenWidthTwips() override
    {
        e_.log.call(QStringLiteral("screen.width"), QStringLiteral("screen.width"));
        // The width is kept in pixels and converted here: 1000 pixels at 15 twips each give 15000.
        return e_.screenWidthPixels * e_.twipsPerPixel;
    }

private:
    FakeEnvironment& e_;
};

FakeEnvironment::FakeEnvironment(QString r) : root(std::move(r))
{
    auto m = std::make_shared<Messages>(*this);
    auto p = std::make_shared<Pictures>(*this);
    auto f = std::make_shared<Files>(*this);
    auto mf = std::make_shared<Module_>(*this);
    auto pr = std::make_shared<Profiles>(*this);
    auto s = std::make_shared<Screen>(*this);
    messages_ = m.get();
    pictures_ = p.get();
    files_ = f.get();
    moduleFile_ = mf.get();
    profiles_ = pr.get();
    screen_ = s.get();
    // Holds the shared ownership of the six fakes. Without it they would be destroyed at the end
    // of the constructor and the raw pointers above would dangle.
    keep_ = {m, p, f, mf, pr, s};
}

ModuleServices FakeEnvironment::services()
{
    ModuleServices s;
    // Each call makes a new object, but all of them work on this environment, so a value written
    // through one can be read through another.
    s.createVariables = [this] { return std::make_unique<Variables>(*this); };
    s.createApplication = [this] { return std::make_unique<Application>(*this); };
    s.createErrorSink = [this] {
        ++sinksCreated;
        return std::make_unique<Sink>(*this);
    };
    // The test's factory is looked up when the engine is asked for, so it may be set after
    // services() was called. With none set the result is null, and the same goes for the project
    // texts.
    s.createDatabaseEngine = [this]() -> std::unique_ptr<DatabaseEngine> {
        return databaseEngine ? databaseEngine() : nullptr;
    };
    s.createProjectTexts = [this]() -> std::unique_ptr<ProjectTexts> {
        return projectTexts ? projectTexts() : nullptr;
    };
    // These are plain pointers to fakes that the environment owns, shared by every ModuleServices
    // it hands out.
    s.messages = messages_;
    s.pictures = pictures_;
    s.files = files_;
    s.moduleFile = moduleFile_;
    s.profiles = profiles_;
    s.screen = screen_;
    return s;
}

QStringList FakeEnvironment::reportProcedures() const
{
    // Keeps the order of arrival and any repeats, so a test can compare the whole sequence of
    // reporting procedures at once.
    QStringList out;
    for (const auto& r : reports)
        out << r.procedure;
    return out;
}

}  // namespace tavro::testing
