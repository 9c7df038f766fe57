/* The keyboard inside a page shown in the window.
 *
 * The window takes every Tab for itself, so a page never moves its own focus: the window asks this
 * script, which runs in a script world of its own in every page, to do it with
 * tqPageFocus.move(step). The controls are those a click reaches: links, buttons, fields and
 * elements given a tab index (map pins), shown and on top at their centre, or in a part of the
 * document the page scrolls to; in the page's order (positive tab indexes first, then the
 * document's order), except that what an element owns (aria-owns: a pin and its open callout)
 * comes right after it. Return or Space on a focused control does what a click on it does. When the
 * page shows again after a screen covered it, tqPageFocus.move('back') gives the focus back to the
 * control that held it last: the same element, or one drawn anew in its place (the same kind and
 * name), or else the control that owns it (a callout's pin).
 */
(function () {
  'use strict';
  if (window.tqPageFocus) {
    return;
  }

  var CANDIDATES = 'a[href], area[href], button, input, select, textarea, summary, [tabindex], [contenteditable]';
  // Elements whose keys are their own: typing goes into them.
  var EDITABLE = /^(TEXTAREA|SELECT)$/;
  var PRESSABLE_INPUT = /^(button|submit|reset|checkbox|radio|image|color|file)$/;

  function takesFocus(element) {
    if (element.tabIndex < 0 || element.disabled || element.closest('[inert]')) {
      return false;
    }
    if (element.tagName === 'INPUT' && element.type === 'hidden') {
      return false;
    }
    if (window.getComputedStyle(element).visibility !== 'visible') {
      return false;
    }
    return element.getClientRects().length > 0;
  }

  function centre(element) {
    var box = element.getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  }

  // Cut off by an ancestor that shows no more of its content than its own box (a map's container).
  function clipped(element, point) {
    for (var outer = element.parentElement; outer; outer = outer.parentElement) {
      var style = window.getComputedStyle(outer);
      if (!/hidden|clip/.test(style.overflowX + ' ' + style.overflowY)) {
        continue;
      }
      var box = outer.getBoundingClientRect();
      if (point.x < box.left || point.x >= box.right || point.y < box.top || point.y >= box.bottom) {
        return true;
      }
    }
    return false;
  }

  // Whether a click could reach the element: in the window, it lies on top at its centre; out of
  // it, the page can be scrolled to it.
  function reachable(element) {
    var point = centre(element);
    if (point.x >= 0 && point.y >= 0 && point.x < window.innerWidth && point.y < window.innerHeight) {
      var hit = document.elementFromPoint(point.x, point.y);
      return !!hit && (hit === element || element.contains(hit));
    }
    return !clipped(element, point);
  }

  // What `owner` owns (aria-owns names the elements holding them) among `controls`.
  function ownedBy(owner, controls) {
    var holders = (owner.getAttribute('aria-owns') || '').split(/\s+/).map(function (id) {
      return id ? document.getElementById(id) : null;
    }).filter(Boolean);
    return controls.filter(function (control) {
      return control !== owner && !control.hasAttribute('aria-owns') &&
        holders.some(function (holder) { return holder.contains(control); });
    });
  }

  function controls() {
    var all = Array.prototype.filter.call(document.querySelectorAll(CANDIDATES), function (element) {
      return takesFocus(element) && reachable(element);
    });
    var ranked = all.filter(function (element) { return element.tabIndex > 0; })
      .sort(function (a, b) { return a.tabIndex - b.tabIndex; })
      .concat(all.filter(function (element) { return element.tabIndex === 0; }));
    var owned = new Map();
    ranked.forEach(function (owner) {
      if (owner.hasAttribute('aria-owns')) {
        ownedBy(owner, ranked).forEach(function (control) {
          if (!owned.has(control)) { owned.set(control, owner); }
        });
      }
    });
    var order = [];
    ranked.forEach(function (control) {
      if (owned.has(control)) { return; }
      order.push(control);
      ranked.forEach(function (part) {
        if (owned.get(part) === control) { order.push(part); }
      });
    });
    return order;
  }

  // For a focus on no control (the page itself, or a control out of reach now): the first control
  // of the order (the last, going back), or the control nearest after `from` in the document (before
  // it, going back).
  function nearest(order, from, forward) {
    if (!from || from === document.body || from === document.documentElement) {
      return forward ? order[0] : order[order.length - 1];
    }
    var side = forward ? Node.DOCUMENT_POSITION_FOLLOWING : Node.DOCUMENT_POSITION_PRECEDING;
    return order.filter(function (control) { return from.compareDocumentPosition(control) & side; })
      .sort(function (a, b) { return (a.compareDocumentPosition(b) & side) ? -1 : 1; })[0];
  }

  // The control that held the focus last, and what finds it again once drawn anew.
  var last = null;
  var lastKey = '';

  function keyOf(element) {
    var name = element.getAttribute('aria-label') || element.title || element.textContent.trim();
    return element.tagName + ' ' + name;
  }

  document.addEventListener('focusin', function (event) {
    if (event.target instanceof Element && event.target !== document.body) {
      last = event.target;
      lastKey = keyOf(last);
    }
  }, true);

  // The control to give the focus back to among `order`, if any is left.
  function lastControl(order) {
    if (last && order.indexOf(last) >= 0) {
      return last;
    }
    var same = order.filter(function (control) { return keyOf(control) === lastKey; });
    if (lastKey && same.length === 1) {
      return same[0];
    }
    return order.filter(function (control) {
      return last && control.hasAttribute('aria-owns') && ownedBy(control, [last]).length > 0;
    })[0];
  }

  function bringIntoSight(element) {
    var point = centre(element);
    if (point.x < 0 || point.y < 0 || point.x >= window.innerWidth || point.y >= window.innerHeight) {
      element.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    }
  }

  // step: 'first', 'last', 'next', 'previous' or 'back'. Answers 'inside' when a control of the page
  // holds the focus now, 'outside' when none does: the page has none, the step ran past its end, or
  // nothing is left to go back to.
  function move(step) {
    var order = controls();
    var active = document.activeElement;
    var forward = step === 'first' || step === 'next';
    var at;
    if (step === 'back') {
      var back = lastControl(order);
      if (!back) {
        return 'outside';
      }
      back.focus({ preventScroll: true });
      bringIntoSight(back);
      return document.activeElement === back ? 'inside' : 'outside';
    }
    if (step === 'first') {
      at = 0;
    } else if (step === 'last') {
      at = order.length - 1;
    } else if (order.indexOf(active) >= 0) {
      at = order.indexOf(active) + (forward ? 1 : -1);
    } else {
      at = order.indexOf(nearest(order, active, forward));
    }
    for (; at >= 0 && at < order.length; at += forward ? 1 : -1) {
      // Moving the focus never scrolls a map's container: only the page scrolls, when it must.
      order[at].focus({ preventScroll: true });
      if (document.activeElement === order[at]) {
        bringIntoSight(order[at]);
        return 'inside';
      }
    }
    if (active && active !== document.body && typeof active.blur === 'function') {
      active.blur();
    }
    return 'outside';
  }

  function pressable(element) {
    if (element === document.body || element === document.documentElement || element.isContentEditable) {
      return false;
    }
    if (element.tagName === 'INPUT') {
      return PRESSABLE_INPUT.test(element.type);
    }
    return !EDITABLE.test(element.tagName);
  }

  // Return or Space on a control is a click on it: a map pin opens its callout as a tap does, and a
  // link follows with Space as with Return. The key's own effect (a keypress, a scroll) is dropped.
  window.addEventListener('keydown', function (event) {
    if (event.key !== 'Enter' && event.key !== ' ') {
      return;
    }
    if (event.repeat || event.isComposing || event.defaultPrevented || event.altKey || event.ctrlKey ||
        event.metaKey || event.shiftKey) {
      return;
    }
    var target = event.target;
    if (!(target instanceof Element) || !pressable(target)) {
      return;
    }
    event.preventDefault();
    target.click();
  }, true);

  window.tqPageFocus = { move: move };
})();
