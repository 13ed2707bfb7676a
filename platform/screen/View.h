// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Color.h"
#include "platform/screen/Geometry.h"
#include "platform/screen/Responder.h"

#include <memory>
#include <vector>

class QPainter;
class QRegion;
class QTransform;

namespace platform {

class ViewController;
class Window;

// A rectangle on the screen with children, drawn by the window. A view is
// held by shared_ptr: its superview holds one reference to each child, and
// any other owner holds its own.
//
// Setting a property to the value it already has changes nothing and repaints
// nothing, so a screen where nothing moves costs no drawing.
class View : public Responder, public std::enable_shared_from_this<View> {
public:
    explicit View(Rect frame = {});
    ~View() override;

    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The frame is the view's rectangle in its superview's coordinates before
    // the transform is applied; the transform then acts about its centre.
    Rect frame() const { return m_frame; }
    void setFrame(Rect frame);
    // (0, 0, width, height): the view's own coordinate system.
    Rect bounds() const { return { 0, 0, m_frame.width(), m_frame.height() }; }
    Point center() const { return m_frame.center(); }

    AffineTransform transform() const { return m_transform; }
    void setTransform(const AffineTransform& transform);
    // A view that creeps (the tone arm follows the play position, on a long
    // record by a few hundredths of a pixel a tick) would repaint its whole
    // area at each step for nothing the eye can see. Given a least move, a
    // new transform reaches the screen only once it moves a corner of the
    // view by at least that many device pixels from where the screen shows
    // it; transform() returns the one set all the same. 0, the default:
    // every change shows at once.
    void setLeastShownMove(float devicePixels);

    float alpha() const { return m_alpha; }
    void setAlpha(float alpha);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Color color);
    // Children drawn outside the bounds are cut off when set.
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips);

    // Views that do not accept touches are skipped by hit testing, with all
    // their children. On for plain views, off for image views and labels.
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }

    // Puts `child` above the existing children (taking it off any previous
    // superview first).
    void addSubview(std::shared_ptr<View> child);
    void removeFromSuperview();
    View* superview() const { return m_superview; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    // The window this view is shown in, or null.
    Window* window() const;

    // Coordinate conversion through frames and transforms. A null `view`
    // means the window (the root's superview coordinates).
    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    // The transform from this view's bounds to its superview's coordinates.
    AffineTransform transformToSuperview() const;
    // The same as the screen shows it now, partway through an animation.
    AffineTransform presentationTransformToSuperview() const;
    // The transform from this view's bounds to the window's coordinates.
    AffineTransform transformToWindow() const;

    // The topmost descendant (or this view) under `point`, given in this
    // view's coordinates, that accepts touches; null if none.
    virtual View* hitTest(Point point);
    virtual bool pointInside(Point point) const { return bounds().contains(point); }

    // A mouse wheel or touchpad asks to scroll by `screenPoints`, in points
    // on the screen as the user sees it (x to the right, y down: content
    // follows the fingers). True if the view scrolled; otherwise the window
    // asks its superview. Only scrolling widgets override it.
    virtual bool scrollWheel(Size) { return false; }

    // A view that is a controller's view passes unhandled touches to it.
    Responder* nextResponder() const override;
    ViewController* viewController() const { return m_viewController; }

    // Repaints this view's area at the next frame.
    void setNeedsDisplay();

    // Ease-in-out animations. The new value holds at once for the program
    // (frame() and alpha() return it); only the screen moves gradually.
    void animateFrame(Rect to, double seconds);
    void animateAlpha(float to, double seconds);
    // What the screen shows now, partway through an animation.
    Rect presentationFrame() const;
    float presentationAlpha() const;
    bool isAnimating() const;

    // Draws the view's own content (not its children) in its bounds
    // coordinates. The default fills the background colour. Only platform/
    // widgets override it.
    virtual void drawContent(QPainter& painter) const;

    // How far drawContent reaches on a device, given the transform from the
    // bounds to the device's pixels: where it may touch pixels at all, or
    // where it surely paints them opaquely at full opacity. A change
    // repaints only as far as it reaches, and what opaque views drawn later
    // cover is left out of the drawing beneath them. The default may touch
    // all of the bounds and is sure of none; only platform/ widgets whose
    // drawing is known better override it.
    enum class Coverage { reached, opaque };
    virtual QRegion deviceCoverage(Coverage coverage, const QTransform& boundsToDevice) const;

private:
    friend class ViewController;
    friend class Window;
    struct Animation;

    void setViewController(ViewController* controller) { m_viewController = controller; }
    void setWindow(Window* window) { m_window = window; }
    void markDirty();
    // Whether `transform` would move a corner of the view on the screen by
    // the least shown move or more.
    bool movesOnScreen(const AffineTransform& transform) const;
    // Repaints where the view was and where it goes with the transform set.
    void showTransform();
    void stopFrameAnimation();
    void stopAlphaAnimation();
    // Places a view's bounds in its superview: `transform` about the frame's centre.
    static AffineTransform placement(Rect frame, const AffineTransform& transform);

    Rect m_frame;
    AffineTransform m_transform;
    // What the screen shows: m_transform, or an earlier one while the
    // change is too small to see.
    AffineTransform m_shownTransform;
    float m_leastShownMove { 0 };
    float m_alpha { 1 };
    bool m_hidden { false };
    bool m_clipsToBounds { false };
    bool m_userInteractionEnabled { true };
    Color m_backgroundColor { Color::clear() };
    View* m_superview { nullptr };
    Window* m_window { nullptr };
    ViewController* m_viewController { nullptr };
    std::vector<std::shared_ptr<View>> m_subviews;
    std::unique_ptr<Animation> m_animation;
};

}
