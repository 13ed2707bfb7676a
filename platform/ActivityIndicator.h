/*
 * A view whose busy state is a flag, a phase number and a shared timer, driven from outside by one
 * start and stop pair.
 */
#pragma once

#include "platform/View.h"

#include <memory>

namespace platform {

class Timer;

// The spinning wheel that says "busy". Hidden while stopped.
class ActivityIndicator : public View {
public:
    explicit ActivityIndicator(Rect frame = {});
    ~ActivityIndicator() override;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    void drawContent(QPainter& painter) const override;

private:
    void step();

    bool m_animating { false };
    int m_phase { 0 };
    std::shared_ptr<Timer> m_timer;
};

}
