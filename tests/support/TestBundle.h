#pragma once

#include <QString>
#include <QTemporaryDir>

// A private copy of the built bundle's resources folder for one test, under a path that holds
// blanks and quotes, optionally without exiftool or half_mt. While it lives, the application's
// resources folder is this copy; the built bundle is only ever read.
class TestBundle
{
  public:
    struct Options {
        bool withExiftool = true;
        bool withHalfMt = true;
    };

    TestBundle() : TestBundle(Options{}) {}
    explicit TestBundle(const Options &options);
    ~TestBundle();
    TestBundle(const TestBundle &) = delete;
    TestBundle &operator=(const TestBundle &) = delete;

    bool isValid() const { return m_valid; }
    QString resourcesPath() const { return m_resources; }
    QString exiftoolPath() const { return m_resources + QStringLiteral("/exiftool/exiftool"); }
    QString halfMtPath() const { return m_resources + QStringLiteral("/half_mt"); }

  private:
    QTemporaryDir m_root;
    QString m_resources;
    bool m_valid = false;
};
