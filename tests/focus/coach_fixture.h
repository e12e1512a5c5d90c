#pragma once

// A coach over an application state on the simulated desktop, with Claude
// Code and the Tarvo browser's program scripted by the test.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/app_state_fixture.h"
#include "focus/focus_controller.h"

namespace ordivo::test {

using Kind = FocusController::Planning::Kind;

// One call to Claude Code the controller made, answered when the test says.
struct Call {
    QString system;
    QString prompt;
    QString model;
    double timeout = 0;
    std::function<void(ClaudeOnce::Answer)> done;
};

class CoachTest : public AppStateTest {
  protected:
    FocusController* coach = nullptr;
    QList<Call> calls;
    std::optional<QString> tab;
    int pauses = 0;

    void SetUp() override {
        launchState();
        coach = &state->focus();
        coach->calls().claude = [this](const QString& system, const QString& prompt,
                                       const QString& model, double timeout,
                                       std::function<void(ClaudeOnce::Answer)> done) {
            calls.append({system, prompt, model, timeout, std::move(done)});
        };
        coach->calls().tarvoTab = [this](std::function<void(std::optional<QString>)> done) {
            done(tab);
        };
        coach->calls().tarvoPause = [this] { ++pauses; };
    }

    void TearDown() override {
        coach = nullptr;
        AppStateTest::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Answers the call and runs what the answer starts.
    void answer(int call, ClaudeOnce::Answer reply) {
        calls[call].done(std::move(reply));
        platform.clock().runPending();
    }

    void propose(const QString& text) {
        coach->propose(text);
        platform.clock().runPending();
    }

    std::int32_t app(const QString& name, const QString& bundle, const QString& title = {}) {
        sim::AppSetup setup;
        setup.name = name;
        setup.bundleIdentifier = bundle;
        const std::int32_t pid = desk.launch(setup);
        if (!title.isEmpty()) window(pid, title);
        return pid;
    }

    void window(std::int32_t pid, const QString& title) {
        sim::WindowSetup setup;
        setup.title = title;
        desk.addWindow(pid, setup);
    }

    void front(std::int32_t pid) {
        desk.activate(pid);
        const QList<AXElement> windows = desk.windowsOf(pid);
        if (!windows.isEmpty()) desk.focusWindow(windows.constFirst());
    }

    FocusPlan plan(int minutes = 25) {
        FocusPlan p;
        p.task = QStringLiteral("Presupuesto del cliente");
        p.done = QStringLiteral("Enviado");
        p.firstStep = QStringLiteral("Abrir la planilla");
        p.minutes = minutes;
        p.apps = {QStringLiteral("Planilla")};
        p.words = {QStringLiteral("presupuesto")};
        return p;
    }

    void startBlock(int minutes = 25) {
        coach->setPlanning(FocusController::Planning::ready(plan(minutes)));
        coach->start();
    }

    // Puts a Claude Code program in place, so that its absence is not the
    // reason a plan failed.
    void installClaude() {
        const QString path = platform.home() + QStringLiteral("/.local/bin/claude");
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

}  // namespace ordivo::test
