#pragma once

// Header-only: what the tests of the detail view models share. They run over
// a real cache file and the fake store, with a real mutation controller.

#include "FakeStore.h"
#include "Qz.Variants.h"
#include "Shopify.ViewModel.h"
#include "TestCacheDatabase.h"
#include "TestCore.h"
#include "TestLogRecorder.h"
#include "TestModels.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

class DetailViewModelTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        FCore->SetDataConnection(FDatabase.App());
        FLogRecorder->Take();
    }

    void TearDown() override
    {
        // Nothing of a test may still wait for the store.
        store().release();
        EXPECT_TRUE(WaitForPoolIdle());
    }

    // Every value of every row, as text ("NULL" for null), one text a row
    // with the values joined by " | ".
    QStringList Rows(const QString& ASQL)
    {
        QStringList rows;
        for (const QVariantList& row : FDatabase.Rows(ASQL)) {
            QStringList values;
            for (const QVariant& value : row)
                values.append(VarIsNull(value) || !value.isValid() ? QStringLiteral("NULL")
                                                                   : value.toString());
            rows.append(values.join(QStringLiteral(" | ")));
        }
        return rows;
    }

    // The query texts the store was sent, in order.
    QStringList Queries()
    {
        QStringList queries;
        for (const QJsonObject& entry : store().requestLog())
            queries.append(
                QJsonDocument::fromJson(entry["body"].toString().toUtf8())["query"].toString());
        return queries;
    }

    // Sends what is queued and gives the mutations the store received.
    QList<QJsonObject> SentMutations()
    {
        FCore->ShutDownMutationController();
        QList<QJsonObject> mutations;
        for (const QJsonObject& entry : store().requestLog()) {
            if (entry["operationType"].toString() == "mutation")
                mutations.append(entry);
        }
        return mutations;
    }

    // Whether a line of that level holds ALine, the lines logged so far taken.
    bool Logged(TLogLevel ALevel, const QString& ALine)
    {
        return FLogRecorder->TakeLevel(ALevel).filter(ALine).size() > 0;
    }

    std::shared_ptr<TTestLogRecorder> FLogRecorder = TTestLogRecorder::Shared();
    TTestCoreScope FCore;
    TestStoreConnection FConnection;
    TestCacheDatabase FDatabase;
};
