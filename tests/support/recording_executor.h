#pragma once

// The local executor of a test: it notes every request it is given and answers
// with the executor it wraps, or fails the requests a test picks (status 0, no
// message) without running them.
#include "core/get_data.h"
#include "core/request_environment.h"
#include "core/send_data.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

namespace vesk::test {

class RecordingExecutor : public LocalRequestExecutor {
public:
    explicit RecordingExecutor(std::shared_ptr<LocalRequestExecutor> inner) : inner_(std::move(inner)) {}

    std::unique_ptr<CGetData> ExecuteLocalRequest(CSendData &request) override
    {
        auto copy = std::make_shared<CSendData>();
        copy->CopyFrom(request);
        requests.append(copy);
        if (failWhen && failWhen(request)) {
            auto reply = std::make_unique<CGetData>();
            reply->Status = 0;
            return reply;
        }
        return inner_->ExecuteLocalRequest(request);
    }

    // The SQL texts of the requests with this command, in order.
    QStringList SqlOf(int command) const
    {
        QStringList texts;
        for (const auto &request : requests)
            if (request->Command == command)
                texts << request->SqlText;
        return texts;
    }

    QList<std::shared_ptr<CSendData>> requests;
    std::function<bool(const CSendData &)> failWhen;

private:
    std::shared_ptr<LocalRequestExecutor> inner_;
};

} // namespace vesk::test
