// What a repaint of the whole landscape window costs while the deck plays:
// a full-screen background with the platter and the record turned a little
// further each time, as the motion timer turns them every 60 ms, and the tab
// bar and a label that the turning platter's area reaches. At that
// rate a repaint of t ms costs t / 60 of a core, so staying under 5 % of a
// core needs t under 3 ms.

#include "platform/screen/Geometry.h"
#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/Label.h"
#include "platform/screen/TabBar.h"
#include "platform/screen/Window.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWindow>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The deck's layout: the platter 308 points square (616 pixels at 2x) and the
// record 264 points, both centred at (160, 214) in portrait coordinates.
constexpr platform::Rect platterFrame { 6, 60, 308, 308 };
constexpr platform::Rect recordFrame { 28, 82, 264, 264 };
constexpr platform::Rect tabBarFrame { 0, 0, 320, 50 };
constexpr platform::Rect labelFrame { 45, 377, 44, 30 };
// One tick's turn of a record at 33 rpm: 0.55 turns a second for 60 ms.
constexpr float turnPerRepaint = 0.55f * 0.06f * 2 * 3.14159265f;

// An opaque surface like the deck's background, with some detail so that
// nothing can shortcut a flat colour.
std::shared_ptr<platform::Image> backgroundPicture()
{
    QImage pixels(640, 960, QImage::Format_RGB32);
    QPainter painter(&pixels);
    painter.fillRect(pixels.rect(), QColor(60, 60, 64));
    for (int y = 0; y < pixels.height(); y += 8)
        painter.fillRect(0, y, pixels.width(), 2, QColor(70, 70, 76));
    painter.end();
    return std::make_shared<platform::Image>(pixels, 2);
}

// A round picture on a transparent square, as the platter and record are.
std::shared_ptr<platform::Image> discPicture(platform::Rect frame, QColor colour)
{
    QImage pixels(static_cast<int>(frame.width() * 2), static_cast<int>(frame.height() * 2), QImage::Format_ARGB32);
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.drawEllipse(pixels.rect().adjusted(2, 2, -2, -2));
    painter.setBrush(Qt::white);
    painter.drawRect(pixels.width() / 2 - 8, 20, 16, 120);
    painter.end();
    return std::make_shared<platform::Image>(pixels, 2);
}

struct DeckScene {
    DeckScene()
    {
        std::vector<std::shared_ptr<platform::TabBarItem>> items;
        for (int tag = 1; tag <= 5; ++tag)
            items.push_back(std::make_shared<platform::TabBarItem>("Tab " + std::to_string(tag), discPicture({ 0, 0, 30, 30 }, Qt::white), tag));
        tabBar->setItems(std::move(items));
        tabBar->setSelectedItem(tabBar->items().back().get());
        label->setText("+4.5%");
        label->setTransform(platform::AffineTransform::rotation(3.14159265f / 2));
        window.addSubview(background);
        window.addSubview(platter);
        window.addSubview(record);
        window.addSubview(label);
        window.addSubview(tabBar);
        window.makeKeyAndVisible();
        window.setStatusBarOrientation(3);
        // Shown windows paint only once the platform has exposed them.
        while (!window.nativeWidget()->windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    void turn()
    {
        angle += turnPerRepaint;
        platter->setTransform(platform::AffineTransform::rotation(angle));
        record->setTransform(platform::AffineTransform::rotation(angle));
    }

    platform::Window window;
    std::shared_ptr<platform::ImageView> background = imageView(backgroundPicture(), { 0, 0, 320, 480 });
    std::shared_ptr<platform::ImageView> platter = imageView(discPicture(platterFrame, QColor(150, 150, 155)), platterFrame);
    std::shared_ptr<platform::ImageView> record = imageView(discPicture(recordFrame, QColor(20, 20, 20)), recordFrame);
    std::shared_ptr<platform::TabBar> tabBar = std::make_shared<platform::TabBar>(tabBarFrame);
    std::shared_ptr<platform::Label> label = std::make_shared<platform::Label>(labelFrame);
    float angle { 0 };

private:
    static std::shared_ptr<platform::ImageView> imageView(std::shared_ptr<platform::Image> image, platform::Rect frame)
    {
        auto view = std::make_shared<platform::ImageView>(frame);
        view->setImage(std::move(image));
        return view;
    }
};

// The platter and the record turned, then the whole window painted at once.
void BM_RepaintTurningDeck(benchmark::State& state)
{
    DeckScene scene;
    QWidget* widget = scene.window.nativeWidget();
    for (auto _ : state) {
        scene.turn();
        widget->repaint();
    }
}
// Qt's raster engine spreads large fills over a thread pool: the processor
// time of every thread counts against the budget.
BENCHMARK(BM_RepaintTurningDeck)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same window with nothing turning: what drawing the still scene costs.
void BM_RepaintStillDeck(benchmark::State& state)
{
    DeckScene scene;
    QWidget* widget = scene.window.nativeWidget();
    for (auto _ : state)
        widget->repaint();
}
BENCHMARK(BM_RepaintStillDeck)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
