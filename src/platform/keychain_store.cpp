#include "platform/platform.h"

#include <qt6keychain/keychain.h>
#include <QEventLoop>

namespace djv {

namespace {

// Runs one keychain job to its end. The jobs are asynchronous by design; the
// commands that need a secret are not.
void run_job(QKeychain::Job& job) {
    job.setAutoDelete(false);
    bool done = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    job.start();
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
}

class KeychainCredentialStore final : public CredentialStore {
public:
    explicit KeychainCredentialStore(const QString& service) : service_(service) {}

    std::optional<QString> read(const QString& name) override {
        if (!answers_) return memory_.read(name);
        QKeychain::ReadPasswordJob job(service_);
        job.setKey(name);
        run_job(job);
        if (job.error() == QKeychain::NoError) return job.textData();
        if (job.error() != QKeychain::EntryNotFound) stop_answering();
        return std::nullopt;
    }

    bool write(const QString& name, const QString& value) override {
        if (answers_) {
            QKeychain::WritePasswordJob job(service_);
            job.setKey(name);
            job.setTextData(value);
            run_job(job);
            if (job.error() == QKeychain::NoError) return true;
            stop_answering();
        }
        memory_.write(name, value);
        return false;
    }

    bool remove(const QString& name) override {
        if (answers_) {
            QKeychain::DeletePasswordJob job(service_);
            job.setKey(name);
            run_job(job);
            const QKeychain::Error error = job.error();
            if (error == QKeychain::NoError || error == QKeychain::EntryNotFound) return true;
            stop_answering();
        }
        memory_.remove(name);
        return false;
    }

    bool available() const override { return answers_; }

private:
    // A store that failed once (no backend, no session bus) is not asked
    // again: each try could cost a time-out, and secrets written meanwhile
    // would be split between two places.
    void stop_answering() { answers_ = false; }

    QString service_;
    bool answers_ = true;
    MemoryCredentialStore memory_;
};

}  // namespace

std::unique_ptr<CredentialStore> make_keychain_store(const QString& service) {
    return std::make_unique<KeychainCredentialStore>(service);
}

}  // namespace djv
